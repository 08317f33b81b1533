/*
 * Checks the event classes as plain carriers of data: each one starts with its own type string and
 * default fields, and gives back what its constructor or setters were handed. The first two tests
 * treat the kinds alike through the base class, looking at the type string and at isKind, which
 * has to agree with a string comparison. The remaining tests take one class each and go from the
 * defaults to changed values. Events are built directly and no manager is started.
 */
#include "engine/Event.h"
#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/EventView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Stand-ins for objects: an event only carries its pointers.
Object* standIn(int i) { return reinterpret_cast<Object*>(static_cast<std::uintptr_t>(i) * 16); }

} // namespace

// Runs the same steps on each constructor form, since every one of them has to set the type by
// itself.
TEST(Event, EachKindReportsItsTypeUntilReplaced) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing. They state Event* as their
        // return type because a lambda returning EventStep* would not convert to this pointer
        // type.
        Event* (*make)();
        std::string type;
    };
    const Case cases[] = {
        {"Event", [] { return new Event; }, "__undefined__"},
        {"EventStep", []() -> Event* { return new EventStep; }, "__step__"},
        {"EventKeyboard", []() -> Event* { return new EventKeyboard; }, "__keyboard__"},
        {"EventMouse", []() -> Event* { return new EventMouse; }, "__mouse__"},
        {"EventCollision", []() -> Event* { return new EventCollision; }, "__collision__"},
        {"EventCollision from objects",
         []() -> Event* { return new EventCollision(nullptr, nullptr, Position()); },
         "__collision__"},
        {"EventOut", []() -> Event* { return new EventOut; }, "__out__"},
        {"EventView", []() -> Event* { return new EventView; }, "__view__"},
        {"EventView with a tag", []() -> Event* { return new EventView("Score", 10, true); },
         "__view__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed through the base, as senders and receivers may.
        const std::unique_ptr<Event> p_event(c.make());
        EXPECT_EQ(p_event->getType(), c.type);
        // Appending to the copy must not reach the string held by the event.
        std::string copy = p_event->getType();
        copy += " changed";
        EXPECT_EQ(p_event->getType(), c.type);
        p_event->setType("custom");
        EXPECT_EQ(p_event->getType(), "custom");
    }
    // Pins each name to its literal text. The table above spells the strings out, so a changed
    // constant shows up here as well as there.
    EXPECT_EQ(UNDEFINED_EVENT, "__undefined__");
    EXPECT_EQ(STEP_EVENT, "__step__");
    EXPECT_EQ(KEYBOARD_EVENT, "__keyboard__");
    EXPECT_EQ(MOUSE_EVENT, "__mouse__");
    EXPECT_EQ(COLLISION_EVENT, "__collision__");
    EXPECT_EQ(OUT_EVENT, "__out__");
    EXPECT_EQ(VIEW_EVENT, "__view__");
}

// An event's kind says what comparing its type string with a name says, whatever set the type,
// whenever: the engine's names and strings that are none of them.
TEST(Event, KindAnswersAsTheTypeString) {
    // The names isKind is asked about; each is tried against every type below, so one match and
    // six mismatches are expected for an engine type.
    const EventName names[] = {UNDEFINED_EVENT, STEP_EVENT, KEYBOARD_EVENT, MOUSE_EVENT,
                               COLLISION_EVENT, OUT_EVENT,  VIEW_EVENT};
    // After the engine's seven types come strings that match none of them: an unrelated word, a
    // capital letter, a trailing space, a missing ending and the empty string. They catch a
    // comparison that ignores case or looks only at a prefix.
    const std::string types[] = {"__undefined__", "__step__",  "__keyboard__", "__mouse__",
                                 "__collision__", "__out__",   "__view__",     "custom",
                                 "__Step__",      "__step__ ", "__step",       ""};
    // A derived event, so the first loop tests the type its constructor set, before setType has
    // been called.
    EventCollision event;
    for (const EventName& name : names)
        EXPECT_EQ(event.isKind(name), event.getType() == name);
    for (const std::string& type : types) {
        SCOPED_TRACE("type [" + type + "]");
        event.setType(type);
        for (const EventName& name : names)
            EXPECT_EQ(event.isKind(name), type == name) << std::string(name);
    }
    // Temporaries cover types set by construction alone, for the base class and for one more
    // derived class.
    EXPECT_TRUE(Event().isKind(UNDEFINED_EVENT));
    EXPECT_TRUE(EventView().isKind(VIEW_EVENT));
}

// The character 'p' is stored as its code, 112. The value 259 does not fit in eight bits, so the
// key has to be held in something wider than a char.
TEST(EventKeyboard, HoldsTheKeyCode) {
    EventKeyboard key;
    EXPECT_EQ(key.getKey(), 0);
    key.setKey('p');
    EXPECT_EQ(key.getKey(), 112);
    key.setKey(259);
    EXPECT_EQ(key.getKey(), 259);
}

TEST(EventMouse, StartsUndefinedAtTheCorner) {
    // Pins both ends of the enumeration as used here: a left click is 0, so a zeroed action would
    // read as a click, and the undefined action has to be set explicitly.
    EXPECT_EQ(LEFT_BUTTON_CLICK, 0);
    EXPECT_EQ(UNDEFINED_MOUSE_ACTION, 4);
    EventMouse mouse;
    EXPECT_EQ(mouse.getMouseAction(), UNDEFINED_MOUSE_ACTION);
    EXPECT_EQ(mouse.getMouseX(), 0);
    EXPECT_EQ(mouse.getMouseY(), 0);
    mouse.setMouseAction(LEFT_BUTTON_CLICK);
    mouse.setMouseX(79);
    mouse.setMouseY(23);
    EXPECT_EQ(mouse.getMouseAction(), LEFT_BUTTON_CLICK);
    EXPECT_EQ(mouse.getMouseX(), 79);
    EXPECT_EQ(mouse.getMouseY(), 23);
}

TEST(EventCollision, CarriesMoverOtherAndWhere) {
    const EventCollision empty;
    EXPECT_EQ(empty.getObject1(), nullptr);
    EXPECT_EQ(empty.getObject2(), nullptr);
    EXPECT_EQ(empty.getPosition().getX(), 0);
    EXPECT_EQ(empty.getPosition().getY(), 0);

    EventCollision collision(standIn(1), standIn(2), Position(7, -3));
    EXPECT_EQ(collision.getObject1(), standIn(1));
    EXPECT_EQ(collision.getObject2(), standIn(2));
    EXPECT_EQ(collision.getPosition().getX(), 7);
    EXPECT_EQ(collision.getPosition().getY(), -3);

    // A null object is accepted by the setter as well, and replacing one object leaves the other
    // to its own setter.
    collision.setObject1(standIn(3));
    collision.setObject2(nullptr);
    collision.setPosition(Position(1, 2));
    EXPECT_EQ(collision.getObject1(), standIn(3));
    EXPECT_EQ(collision.getObject2(), nullptr);
    EXPECT_EQ(collision.getPosition().getX(), 1);
    EXPECT_EQ(collision.getPosition().getY(), 2);
}

TEST(EventView, CarriesTagValueAndDelta) {
    const EventView empty;
    EXPECT_EQ(empty.getTag(), "");
    EXPECT_EQ(empty.getValue(), 0);
    EXPECT_FALSE(empty.getDelta());

    // A value of -1 with delta set can stand for a change downwards, so the sign must survive.
    EventView view("Basic Ammo", -1, true);
    EXPECT_EQ(view.getTag(), "Basic Ammo");
    EXPECT_EQ(view.getValue(), -1);
    EXPECT_TRUE(view.getDelta());
    std::string tag = view.getTag();
    tag += " changed";
    EXPECT_EQ(view.getTag(), "Basic Ammo");

    view.setTag("Score");
    view.setValue(10);
    view.setDelta(false);
    EXPECT_EQ(view.getTag(), "Score");
    EXPECT_EQ(view.getValue(), 10);
    EXPECT_FALSE(view.getDelta());
}
