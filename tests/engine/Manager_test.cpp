/*
 * Checks how managers register objects for event types, deliver events to them and drop them
 * again. A test registers Listeners under type names, then deliver sends one event through onEvent
 * and returns the names the handlers added to a shared list, in the order they were called. The
 * first two tests compare the managers with each other and with the plain base. The others use the
 * world manager, which takes made-up type names and so can be filled to its limits.
 */
#include "engine/Event.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/LogManager.h"
#include "engine/Manager.h"
#include "engine/Object.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every delivery, as the name of the object that received it.
std::vector<std::string> deliveries;

// Registers for nothing by itself, so a test decides the manager, the type and the order. The name
// it records tells instances apart in a failed comparison.
struct Listener : Object {
    std::string name;
    explicit Listener(std::string init_name) : name(std::move(init_name)) {}
    int eventHandler(Event*) override {
        deliveries.push_back(name);
        return 1;
    }
    void draw() override {}
};

// Who receives an event of this type from this manager.
std::vector<std::string> deliver(Manager& manager, const std::string& type) {
    // The list is shared by all Listeners, so it is emptied first to hold the result of one event
    // only. The caller gets a copy, which the next call does not change.
    deliveries.clear();
    Event event;
    event.setType(type);
    manager.onEvent(&event);
    return deliveries;
}

using Names = std::vector<std::string>;

} // namespace

TEST(Manager, EachManagerAcceptsOnlyItsOwnEventTypes) {
    GameManager::getInstance();
    // Far too large for the stack: a registry holds a hundred lists of 5000 slots.
    const std::unique_ptr<Manager> p_base(new Manager);
    const std::vector<std::string> types = {"__step__",      "__keyboard__", "__mouse__",
                                            "__collision__", "__out__",      "__view__",
                                            "__undefined__", "Score",        ""};
    // The world manager is expected to take all the names above but the step event, even the
    // made-up "Score" and the empty name.
    std::set<std::string> all_but_step(types.begin(), types.end());
    all_but_step.erase("__step__");
    struct Case {
        const char* name;
        // A reference, so that the cases work on the live managers and their own registries.
        Manager& manager;
        std::set<std::string> accepted;
    };
    const Case cases[] = {
        {"base", *p_base, {}},
        {"log", LogManager::getInstance(), {}},
        {"game", GameManager::getInstance(), {"__step__"}},
        {"world", WorldManager::getInstance(), all_but_step},
        {"graphics", GraphicsManager::getInstance(), {}},
        {"input", InputManager::getInstance(), {"__keyboard__", "__mouse__"}},
        {"resource", ResourceManager::getInstance(), {}},
    };
    Listener listener("listener");
    for (const auto& c : cases) {
        for (const std::string& type : types) {
            SCOPED_TRACE(std::string(c.name) + " " + type);
            // One flag sets three expectations: isValid, the result of registering, and whether an
            // event gets through. A refused registration must therefore leave nothing behind that
            // could still be delivered to.
            const bool accepted = c.accepted.count(type) == 1;
            EXPECT_EQ(c.manager.isValid(type), accepted);
            EXPECT_EQ(c.manager.registerInterest(&listener, type), accepted ? 0 : -1);
            EXPECT_EQ(deliver(c.manager, type), accepted ? Names{"listener"} : Names{});
            // Gives 0 even where registering was refused, because removing something absent is not
            // an error.
            EXPECT_EQ(c.manager.unregisterInterest(&listener, type), 0);
            EXPECT_EQ(deliver(c.manager, type), Names{});
        }
    }
}

TEST(Manager, OnlyTheManagersThatStartThemselvesReportStarted) {
    GameManager::getInstance();
    const std::unique_ptr<Manager> p_base(new Manager);
    // The base reports success here but still counts as not started below, so a result of 0 does
    // not imply isStarted.
    EXPECT_EQ(p_base->startUp(), 0);
    struct Case {
        const char* name;
        const Manager& manager;
        bool started;
    };
    const Case cases[] = {
        {"base", *p_base, false},
        {"log", LogManager::getInstance(), false},
        {"game", GameManager::getInstance(), false},
        {"world", WorldManager::getInstance(), true},
        {"graphics", GraphicsManager::getInstance(), true},
        {"input", InputManager::getInstance(), true},
        {"resource", ResourceManager::getInstance(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.manager.isStarted(), c.started);
    }
}

TEST(Manager, DeliversInRegistrationOrderToThatTypeOnly) {
    WorldManager& world = WorldManager::getInstance();
    Listener a("a");
    Listener b("b");
    Listener c("c");
    // Registered as c, a, b, which is neither the order of declaration nor that of the names, so
    // only registration order can explain the expected list.
    ASSERT_EQ(world.registerInterest(&c, "__view__"), 0);
    ASSERT_EQ(world.registerInterest(&a, "__view__"), 0);
    ASSERT_EQ(world.registerInterest(&b, "Other"), 0);
    ASSERT_EQ(world.registerInterest(&b, "__view__"), 0);
    EXPECT_EQ(deliver(world, "__view__"), (Names{"c", "a", "b"}));
    EXPECT_EQ(deliver(world, "Other"), Names{"b"});
    // Type names are matched with their case, so "other" does not find the list of "Other".
    EXPECT_EQ(deliver(world, "other"), Names{});
    EXPECT_EQ(deliver(world, "Nobody"), Names{});
}

TEST(Manager, UnregisteringLeavesTheOthersRegistered) {
    WorldManager& world = WorldManager::getInstance();
    Listener first("first");
    Listener second("second");
    Listener twice("twice");
    world.registerInterest(&first, "__view__");
    world.registerInterest(&second, "__view__");
    world.registerInterest(&twice, "__view__");
    // Registering the same object again is not filtered out: it gets a second entry and hears each
    // event twice.
    world.registerInterest(&twice, "__view__");
    EXPECT_EQ(deliver(world, "__view__"), (Names{"first", "second", "twice", "twice"}));

    EXPECT_EQ(world.unregisterInterest(&first, "__view__"), 0);
    // One call takes out one entry, so the object registered twice is still called once.
    EXPECT_EQ(world.unregisterInterest(&twice, "__view__"), 0);
    EXPECT_EQ(deliver(world, "__view__"), (Names{"second", "twice"}));

    // Absent objects and types change nothing.
    EXPECT_EQ(world.unregisterInterest(&first, "__view__"), 0);
    EXPECT_EQ(world.unregisterInterest(&second, "Never registered"), 0);
    // The world manager never accepts this type, yet unregistering from it gives 0 as well.
    EXPECT_EQ(world.unregisterInterest(&second, "__step__"), 0);
    EXPECT_EQ(deliver(world, "__view__"), (Names{"second", "twice"}));

    // The second call for the doubled object removes its remaining entry, which empties the list.
    world.unregisterInterest(&second, "__view__");
    world.unregisterInterest(&twice, "__view__");
    EXPECT_EQ(deliver(world, "__view__"), Names{});
}

TEST(Manager, OneTypeHoldsAtMostMaxObjects) {
    WorldManager& world = WorldManager::getInstance();
    Listener listener("listener");
    // Repeated entries count towards the limit, so a single Listener can fill the whole list.
    for (int i = 0; i < MAX_OBJECTS; i++)
        ASSERT_EQ(world.registerInterest(&listener, "__view__"), 0) << i;
    EXPECT_EQ(world.registerInterest(&listener, "__view__"), -1);
    // The refused registration must not have disturbed the full list, so every accepted entry is
    // still called.
    EXPECT_EQ(deliver(world, "__view__").size(), static_cast<size_t>(MAX_OBJECTS));
    // Other types are not affected by one full list.
    EXPECT_EQ(world.registerInterest(&listener, "Other"), 0);
}

TEST(Manager, AtMostMaxEventTypesAndEmptiedTypesLeaveTheTable) {
    WorldManager& world = WorldManager::getInstance();
    Listener front("front");
    Listener middle("middle");
    Listener back("back");
    ASSERT_EQ(world.registerInterest(&front, "t0"), 0);
    // With t0 taken above and t99 below, this loop fills t1 to t98, which makes exactly 100 types.
    for (int i = 1; i < MAX_EVENTS - 1; i++)
        ASSERT_EQ(world.registerInterest(&middle, "t" + std::to_string(i)), 0) << i;
    // Separate Listeners at both ends of the table show whether a list moves to the wrong type
    // name when an entry is removed.
    ASSERT_EQ(world.registerInterest(&back, "t99"), 0);
    EXPECT_EQ(world.registerInterest(&front, "t100"), -1);
    EXPECT_EQ(deliver(world, "t100"), Names{});
    // A full table still takes more objects for the types it has.
    EXPECT_EQ(world.registerInterest(&back, "t50"), 0);
    EXPECT_EQ(deliver(world, "t50"), (Names{"middle", "back"}));

    // Emptying the first type frees exactly one entry, and every later type keeps its list.
    EXPECT_EQ(world.unregisterInterest(&front, "t0"), 0);
    EXPECT_EQ(world.registerInterest(&front, "new"), 0);
    // "new" took the one entry that t0 gave up, so the table is full again and refuses another
    // type.
    EXPECT_EQ(world.registerInterest(&front, "one too many"), -1);
    EXPECT_EQ(deliver(world, "t0"), Names{});
    EXPECT_EQ(deliver(world, "t1"), Names{"middle"});
    EXPECT_EQ(deliver(world, "t98"), Names{"middle"});
    EXPECT_EQ(deliver(world, "t99"), Names{"back"});
    EXPECT_EQ(deliver(world, "new"), Names{"front"});

    // The same from the middle of the table.
    EXPECT_EQ(world.unregisterInterest(&middle, "t50"), 0);
    // t50 had two objects, so taking out one leaves its entry in use. Only when the second goes is
    // there room for "newer".
    EXPECT_EQ(deliver(world, "t50"), Names{"back"});
    EXPECT_EQ(world.unregisterInterest(&back, "t50"), 0);
    EXPECT_EQ(world.registerInterest(&back, "newer"), 0);
    // The types on either side of the removed one must still lead to their own lists.
    EXPECT_EQ(deliver(world, "t49"), Names{"middle"});
    EXPECT_EQ(deliver(world, "t51"), Names{"middle"});
    EXPECT_EQ(deliver(world, "t99"), Names{"back"});
    EXPECT_EQ(deliver(world, "newer"), Names{"back"});
}

TEST(Manager, DeliveryReachesAnObjectRegisteredDuringIt) {
    WorldManager& world = WorldManager::getInstance();
    // Brings in a newcomer for the same type the first time it hears of it.
    struct Spawner : Listener {
        // Keeps the newcomer alive as long as the spawner, past the handler that registers it.
        // Being empty also marks that no event has been heard yet.
        std::unique_ptr<Listener> p_newcomer;
        Spawner() : Listener("spawner") {}
        int eventHandler(Event* p_e) override {
            Listener::eventHandler(p_e);
            // Without this check each event would replace the newcomer, destroying the earlier one
            // and registering another.
            if (!p_newcomer) {
                p_newcomer.reset(new Listener("newcomer"));
                WorldManager::getInstance().registerInterest(p_newcomer.get(), p_e->getType());
            }
            return 1;
        }
    };
    Spawner spawner;
    world.registerInterest(&spawner, "__view__");
    // The newcomer is appended behind the spawner while the event is being handed out, and the
    // same delivery still gets to it.
    EXPECT_EQ(deliver(world, "__view__"), (Names{"spawner", "newcomer"}));
    // The second event finds both registered and adds nobody, so the names are the same as before.
    EXPECT_EQ(deliver(world, "__view__"), (Names{"spawner", "newcomer"}));
}

TEST(Manager, ShutDownReleasesTheRegistryButNotTheObjects) {
    WorldManager& world = WorldManager::getInstance();
    Listener listener("listener");
    for (int i = 0; i < MAX_EVENTS; i++)
        world.registerInterest(&listener, "t" + std::to_string(i));
    world.shutDown();
    EXPECT_EQ(deliver(world, "t0"), Names{});
    // Only the registrations are dropped: the world manager still counts the Listener among its
    // objects.
    EXPECT_EQ(world.getAllObjects().getCount(), 1);
    // A full set of new names fits only if shutDown gave back every entry the t names had used.
    for (int i = 0; i < MAX_EVENTS; i++)
        ASSERT_EQ(world.registerInterest(&listener, "u" + std::to_string(i)), 0) << i;
    EXPECT_EQ(deliver(world, "u99"), Names{"listener"});
    // The repeated call finds the registry already released and must leave it just as empty.
    world.shutDown();
    world.shutDown();
    EXPECT_EQ(deliver(world, "u99"), Names{});
}
