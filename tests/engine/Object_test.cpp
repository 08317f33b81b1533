/*
 * Exercises the base game object together with the real managers: its defaults, type numbers,
 * value ranges, fractional velocity, box, event interests and drawing. The interest cases register
 * Listener objects, send events straight to a manager's onEvent() and compare the shared received
 * list, which grows until a test clears it. The drawing cases call draw() and read cells back
 * through the headless terminal, before swapBuffers() blanks them for the next frame.
 */
#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using inspect::inWorld;
using inspect::logLines;

namespace {

// Every event any Listener received, as "name:type", so delivery order and routing are visible.
std::vector<std::string> received;

// The constructor uses the object's type as its name, so each received entry begins with who got
// the event: "o:Ping" means Listener("o") handled Ping. Giving two listeners in one test the same
// name would make their entries impossible to tell apart.
struct Listener : Object {
    explicit Listener(const std::string& name) { setType(name); }
    int eventHandler(Event* p_e) override {
        received.push_back(getType() + ":" + p_e->getType());
        return 1;
    }
};

// A one-cell sprite whose frames are the given characters, in order.
void fill(Sprite& s, const std::string& frames) {
    s.setWidth(1);
    s.setHeight(1);
    for (char c : frames)
        s.addFrame(Frame(1, 1, std::string(1, c)));
}

} // namespace

TEST(Object, DefaultsAfterConstruction) {
    Object o;
    EXPECT_EQ(o.getType(), "Object");
    EXPECT_EQ(o.getPosition().getX(), 0);
    EXPECT_EQ(o.getPosition().getY(), 0);
    EXPECT_EQ(o.getAltitude(), 0);
    EXPECT_EQ(o.getXVelocity(), 0.0f);
    EXPECT_EQ(o.getYVelocity(), 0.0f);
    EXPECT_EQ(o.getSolidness(), BLOCKING);
    EXPECT_TRUE(o.isSolid());
    EXPECT_EQ(o.getSprite(), nullptr);
    EXPECT_FALSE(o.isCentered());
    EXPECT_EQ(o.getSpriteIndex(), 0);
    EXPECT_EQ(o.getSpriteSlowdown(), 1);
    EXPECT_EQ(o.getSpriteSlowdownCount(), 0);
    EXPECT_EQ(o.getBox().getCorner().getX(), 0);
    EXPECT_EQ(o.getBox().getCorner().getY(), 0);
    EXPECT_EQ(o.getBox().getHorizontal(), 0);
    EXPECT_EQ(o.getBox().getVertical(), 0);
    // No insert call was made: construction alone puts the object in the world.
    EXPECT_TRUE(inWorld(&o));
}

// Equal type strings, and only they, have equal numbers, from the moment the type is set.
TEST(Object, TypeNumbersFollowTheTypeStrings) {
    Object* const p_a = new Object;
    Object* const p_b = new Object;
    EXPECT_EQ(p_a->getTypeNumber(), p_b->getTypeNumber());
    EXPECT_EQ(p_a->getTypeNumber(), Object::typeNumberOf("Object"));
    p_a->setType("Zombie");
    EXPECT_NE(p_a->getTypeNumber(), p_b->getTypeNumber());
    EXPECT_EQ(p_a->getTypeNumber(), Object::typeNumberOf("Zombie"));
    // The text is put together at run time, so the match has to come from the characters and not
    // from the address of a shared literal.
    p_b->setType(std::string("Zom") + "bie");
    EXPECT_EQ(p_a->getTypeNumber(), p_b->getTypeNumber());
    // Near misses of "Zombie": another case, a trailing space, the empty string and the default
    // type. Each must get a number of its own, and a later typeNumberOf() for the same text must
    // return that same number.
    const char* const others[] = {"zombie", "Zombie ", "", "Object"};
    for (const char* other : others) {
        p_b->setType(other);
        EXPECT_NE(p_a->getTypeNumber(), p_b->getTypeNumber()) << other;
        EXPECT_EQ(p_b->getTypeNumber(), Object::typeNumberOf(other)) << other;
    }
    delete p_a;
    delete p_b;
}

TEST(Object, LeavesTheWorldWhenDestroyed) {
    Object* p_o = new Object;
    ASSERT_TRUE(inWorld(p_o));
    delete p_o;
    EXPECT_FALSE(inWorld(p_o));
}

TEST(Object, AltitudeAndSolidnessRanges) {
    struct AltitudeCase {
        int value;
        int result;
        int altitude;
    };
    const AltitudeCase altitudes[] = {{0, 0, 0}, {4, 0, 4}, {-1, -1, 2}, {5, -1, 2}};
    for (const auto& c : altitudes) {
        SCOPED_TRACE("altitude " + std::to_string(c.value));
        Object o;
        // Starting from 2 makes a refusal visible: setAltitude(5) returns -1 and the altitude
        // stays 2, neither clamped to 4 nor reset to 0. The accepted range runs from 0 to 4, both
        // ends included.
        ASSERT_EQ(o.setAltitude(2), 0);
        EXPECT_EQ(o.setAltitude(c.value), c.result);
        EXPECT_EQ(o.getAltitude(), c.altitude);
    }

    struct SolidnessCase {
        int value;
        int result;
        Solidness solidness;
        bool solid;
    };
    const SolidnessCase solidnesses[] = {
        {BLOCKING, 0, BLOCKING, true},
        {PASSABLE, 0, PASSABLE, true},
        {INTANGIBLE, 0, INTANGIBLE, false},
        {3, -1, PASSABLE, true},
    };
    for (const auto& c : solidnesses) {
        SCOPED_TRACE("solidness " + std::to_string(c.value));
        Object o;
        // PASSABLE is the starting value so that the refused 3 can be seen to change nothing.
        // Passable objects still count as solid; of the three kinds, intangible is the one that
        // does not.
        ASSERT_EQ(o.setSolidness(PASSABLE), 0);
        EXPECT_EQ(o.setSolidness(static_cast<Solidness>(c.value)), c.result);
        EXPECT_EQ(o.getSolidness(), c.solidness);
        EXPECT_EQ(o.isSolid(), c.solid);
    }
}

// The steps taken so far add up to velocity times calls, cut towards zero. At 0.75 the running
// totals 0.75, 1.5, 2.25 and 3 are cut to 0, 1, 2 and 3, which gives steps 0, 1, 1, 1. Negative
// velocities mirror the positive ones: -1.5 gives -1, then -2. The velocities are multiples of
// 0.25, which a float holds exactly, so rounding cannot shift a step.
TEST(Object, VelocityStepSequences) {
    struct Case {
        float velocity;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 0, 0, 0, 0, 0, 0}},  {0.25f, {0, 0, 0, 1, 0, 0, 0, 1}},
        {0.5f, {0, 1, 0, 1, 0, 1, 0, 1}},  {0.75f, {0, 1, 1, 1, 0, 1, 1, 1}},
        {1.0f, {1, 1, 1, 1, 1, 1, 1, 1}},  {1.5f, {1, 2, 1, 2, 1, 2, 1, 2}},
        {2.0f, {2, 2, 2, 2, 2, 2, 2, 2}},  {-0.5f, {0, -1, 0, -1, 0, -1, 0, -1}},
        {-1.0f, {-1, -1, -1, -1, -1, -1}}, {-1.5f, {-1, -2, -1, -2, -1, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("velocity " + std::to_string(c.velocity));
        Object o;
        o.setXVelocity(c.velocity);
        o.setYVelocity(c.velocity);
        EXPECT_EQ(o.getXVelocity(), c.velocity);
        EXPECT_EQ(o.getYVelocity(), c.velocity);
        // The axes are queried in turn and collected apart, so any progress shared between x and y
        // would disturb both sequences.
        std::vector<int> xs;
        std::vector<int> ys;
        for (size_t i = 0; i < c.steps.size(); i++) {
            xs.push_back(o.getXVelocityStep());
            ys.push_back(o.getYVelocityStep());
        }
        EXPECT_EQ(xs, c.steps);
        EXPECT_EQ(ys, c.steps);
    }
}

TEST(Object, SettingTheSameVelocityAgainRestartsTheCountdown) {
    Object o;
    // At 0.5 the first step is 0 and the second is 1. Setting the velocity before each query
    // throws away the half cell built up, so six rounds give 0 on both axes. Code that sets an
    // unchanged velocity every frame therefore holds an object still at this speed.
    for (int i = 0; i < 6; i++) {
        o.setXVelocity(0.5f);
        o.setYVelocity(-0.5f);
        EXPECT_EQ(o.getXVelocityStep(), 0);
        EXPECT_EQ(o.getYVelocityStep(), 0);
    }
    // Only the axis set again restarts: x, left alone, carries its half step.
    o.setXVelocity(0.5f);
    EXPECT_EQ(o.getXVelocityStep(), 0);
    EXPECT_EQ(o.getXVelocityStep(), 1);
}

TEST(Object, SetPositionMovesTheBoxCorner) {
    Sprite s(1);
    s.setWidth(4);
    s.setHeight(2);
    s.addFrame(Frame(4, 2, "abcdefgh"));
    Object o;
    // Setting the sprite gives the box its extents, 4 by 2, while the object is still at the
    // origin. The later setPosition() has to carry the corner along to (7, 3) without touching
    // them.
    o.setSprite(&s);
    o.setPosition(Position(7, 3));
    EXPECT_EQ(o.getBox().getCorner().getX(), 7);
    EXPECT_EQ(o.getBox().getCorner().getY(), 3);
    EXPECT_EQ(o.getBox().getHorizontal(), 4);
    EXPECT_EQ(o.getBox().getVertical(), 2);

    // A box set by hand keeps its extents; only its corner follows the next move.
    o.setBox(Box(Position(50, 50), 9, 5));
    o.setPosition(Position(1, 2));
    EXPECT_EQ(o.getBox().getCorner().getX(), 1);
    EXPECT_EQ(o.getBox().getCorner().getY(), 2);
    EXPECT_EQ(o.getBox().getHorizontal(), 9);
    EXPECT_EQ(o.getBox().getVertical(), 5);

    // A sprite set without its box leaves the box alone; with it, the box is the sprite's at
    // the current position.
    Sprite wide(1);
    wide.setWidth(6);
    wide.setHeight(3);
    o.setSprite(&wide, false);
    EXPECT_EQ(o.getSprite(), &wide);
    EXPECT_EQ(o.getBox().getHorizontal(), 9);
    o.setSprite(&wide);
    EXPECT_EQ(o.getBox().getCorner().getX(), 1);
    EXPECT_EQ(o.getBox().getCorner().getY(), 2);
    EXPECT_EQ(o.getBox().getHorizontal(), 6);
    EXPECT_EQ(o.getBox().getVertical(), 3);
}

TEST(Object, RecordHoldsAHundredInterests) {
    WorldManager& world = WorldManager::getInstance();
    Listener* p_full = new Listener("full");
    // The record has no duplicate check, so one type fills it without filling the world's
    // table of types: the refusal below is the object's own.
    for (int i = 0; i < MAX_OBJECT_EVENTS; i++)
        ASSERT_EQ(p_full->registerInterest(std::string(COLLISION_EVENT)), 0)
            << "registration " << i;
    // The refused registration must not reach the world either. This is checked below, where a
    // Ping is delivered to the other listener alone.
    EXPECT_EQ(p_full->registerInterest("Ping"), -1);

    Listener other("other");
    EXPECT_EQ(other.registerInterest("Ping"), 0);
    EventCollision collision;
    world.onEvent(&collision);
    // Each entry in the record is also a registration of its own with the world, so one collision
    // calls the same object once per entry. The count includes whatever received already holds, so
    // the list must be empty when the test starts.
    EXPECT_EQ(received.size(), static_cast<size_t>(MAX_OBJECT_EVENTS));
    Event ping;
    ping.setType("Ping");
    received.clear();
    world.onEvent(&ping);
    EXPECT_EQ(received, std::vector<std::string>({"other:Ping"}));

    // Every one of the hundred entries is withdrawn, or the world would call a dead object.
    delete p_full;
    received.clear();
    world.onEvent(&collision);
    EXPECT_TRUE(received.empty());
}

TEST(Object, InterestsGoToTheManagerOfTheirType) {
    GameManager& game = GameManager::getInstance();
    InputManager& input = InputManager::getInstance();
    WorldManager& world = WorldManager::getInstance();
    Listener o("o");
    ASSERT_EQ(o.registerInterest(std::string(STEP_EVENT)), 0);
    ASSERT_EQ(o.registerInterest(std::string(MOUSE_EVENT)), 0);
    ASSERT_EQ(o.registerInterest(std::string(COLLISION_EVENT)), 0);

    EventStep step;
    EventMouse mouse;
    EventCollision collision;
    struct Case {
        const char* name;
        Manager& manager;
        Event* p_event;
        std::vector<std::string> expected;
    };
    // Each event goes to a manager directly, without any routing between managers. An empty
    // expectation therefore means that this manager was not told of the interest, though the
    // object did register for the type.
    const Case cases[] = {
        {"step to the game manager", game, &step, {"o:__step__"}},
        {"step not to the world", world, &step, {}},
        {"mouse to the input manager", input, &mouse, {"o:__mouse__"}},
        {"mouse not to the world", world, &mouse, {}},
        {"collision to the world", world, &collision, {"o:__collision__"}},
        {"collision not to the game manager", game, &collision, {}},
        {"collision not to the input manager", input, &collision, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        c.manager.onEvent(c.p_event);
        EXPECT_EQ(received, c.expected);
    }
}

TEST(Object, UnregisterWithdrawsOnlyRecordedTypes) {
    GameManager& game = GameManager::getInstance();
    InputManager& input = InputManager::getInstance();
    WorldManager& world = WorldManager::getInstance();
    EventKeyboard key;
    EventStep step;
    EventCollision collision;
    Event ping;
    ping.setType("Ping");
    // Events go out in a fixed order: keyboard, step, collision, Ping. The expected lists below
    // follow it. The lambda returns a copy of received, so a result stays valid when the next call
    // clears the list.
    const auto deliverAll = [&] {
        received.clear();
        input.onEvent(&key);
        game.onEvent(&step);
        world.onEvent(&collision);
        world.onEvent(&ping);
        return received;
    };

    Listener o("o");
    ASSERT_EQ(o.registerInterest(std::string(KEYBOARD_EVENT)), 0);
    ASSERT_EQ(o.registerInterest(std::string(STEP_EVENT)), 0);
    ASSERT_EQ(o.registerInterest(std::string(COLLISION_EVENT)), 0);
    // Registered behind the object's back: a withdrawal the record does not know of must not
    // reach the world.
    ASSERT_EQ(world.registerInterest(&o, "Ping"), 0);

    // Ping is known to the world but missing from the object's record, and OUT_EVENT was
    // registered nowhere. Both calls return -1, and the delivery that follows shows Ping still
    // arriving.
    EXPECT_EQ(o.unregisterInterest("Ping"), -1);
    EXPECT_EQ(o.unregisterInterest(std::string(OUT_EVENT)), -1);
    EXPECT_EQ(deliverAll(), std::vector<std::string>(
                                {"o:__keyboard__", "o:__step__", "o:__collision__", "o:Ping"}));

    // The step entry sits between keyboard and collision, so withdrawing it leaves a gap that the
    // record must close. The second call returns -1 because the entry is already gone.
    EXPECT_EQ(o.unregisterInterest(std::string(STEP_EVENT)), 0);
    EXPECT_EQ(o.unregisterInterest(std::string(STEP_EVENT)), -1);
    EXPECT_EQ(deliverAll(),
              std::vector<std::string>({"o:__keyboard__", "o:__collision__", "o:Ping"}));

    // The two left behind the withdrawn middle entry are both still recorded.
    EXPECT_EQ(o.unregisterInterest(std::string(KEYBOARD_EVENT)), 0);
    EXPECT_EQ(o.unregisterInterest(std::string(COLLISION_EVENT)), 0);
    EXPECT_EQ(deliverAll(), std::vector<std::string>({"o:Ping"}));
    // The record of o does not hold Ping, so this interest is withdrawn where it was made, before
    // o goes out of scope.
    world.unregisterInterest(&o, "Ping");
}

TEST(Object, DestructionWithdrawsEveryInterest) {
    GameManager& game = GameManager::getInstance();
    InputManager& input = InputManager::getInstance();
    WorldManager& world = WorldManager::getInstance();
    Listener survivor("survivor");
    // Allocated with new because the world deletes it during update(). From then on the pointer
    // must not be used.
    Listener* p_dead = new Listener("dead");
    for (const std::string& type :
         {std::string(STEP_EVENT), std::string(MOUSE_EVENT), std::string("Ping")}) {
        // Both listeners register for each type, so withdrawing the dead one has to pick out its
        // entry and leave its neighbour's. The three types reach three different managers, and
        // each of them must forget the object.
        ASSERT_EQ(survivor.registerInterest(type), 0);
        ASSERT_EQ(p_dead->registerInterest(type), 0);
    }
    world.markForDelete(p_dead);
    world.update();

    EventStep step;
    EventMouse mouse;
    Event ping;
    ping.setType("Ping");
    received.clear();
    game.onEvent(&step);
    input.onEvent(&mouse);
    world.onEvent(&ping);
    EXPECT_EQ(received, std::vector<std::string>(
                            {"survivor:__step__", "survivor:__mouse__", "survivor:Ping"}));
}

TEST(Object, DrawAnimatesThroughTheFrames) {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    Sprite s(2);
    fill(s, "ab");
    s.setColor(2);
    struct Case {
        int slowdown;
        std::string shown;
    };
    // A slowdown of 3 shows each frame for three draws, so seven draws of "ab" give aaabbba, with
    // the wrap back to the first frame at the seventh. A slowdown of 1 advances on every draw, and
    // 0 stops the animation, leaving index and count at 0.
    const Case cases[] = {
        {3, "aaabbba"},
        {1, "ababa"},
        {0, "aaaaa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slowdown " + std::to_string(c.slowdown));
        Object o;
        o.setSprite(&s);
        o.setPosition(Position(4, 2));
        o.setSpriteSlowdown(c.slowdown);
        std::string shown;
        for (size_t i = 0; i < c.shown.size(); i++) {
            o.draw();
            // The cell is read between draw() and the swap. After the swap it would be blank
            // again.
            shown += headless::charAt(4, 2);
            EXPECT_EQ(headless::colorAt(4, 2), 2);
            graphics.swapBuffers();
        }
        EXPECT_EQ(shown, c.shown);
        if (c.slowdown == 0) {
            EXPECT_EQ(o.getSpriteIndex(), 0);
            EXPECT_EQ(o.getSpriteSlowdownCount(), 0);
        }
    }
}

TEST(Object, DrawCentresOnThePosition) {
    Sprite s(1);
    s.setWidth(3);
    s.setHeight(2);
    s.addFrame(Frame(3, 2, "abcdef"));
    Object o;
    o.setSprite(&s);
    // The sprite is 3 by 2, and half of each, rounded down, is 1, so its top left cell lands at
    // (9, 4). The text checked covers columns 8 to 12, and the space at either end shows that
    // nothing was drawn beside it.
    o.setPosition(Position(10, 5));
    o.setCentered(true);
    o.draw();
    EXPECT_EQ(headless::rowText(4).substr(8, 5), " abc ");
    EXPECT_EQ(headless::rowText(5).substr(8, 5), " def ");
    // The box is not shifted with the drawing.
    EXPECT_EQ(o.getBox().getCorner().getX(), 10);
    EXPECT_EQ(o.getBox().getCorner().getY(), 5);
}

TEST(Object, DrawWithoutSpriteLogsEveryTime) {
    GraphicsManager::getInstance();
    Object o;
    // Index 1 differs from the default 0, so a draw that reset or advanced the animation without a
    // sprite would be noticed.
    o.setSpriteIndex(1);
    o.setSpriteSlowdownCount(0);
    for (int i = 0; i < 3; i++)
        o.draw();
    EXPECT_EQ(logLines("Object::draw() p_sprite == null"), 3);
    EXPECT_EQ(o.getSpriteIndex(), 1);
    EXPECT_EQ(o.getSpriteSlowdownCount(), 0);
    EXPECT_EQ(headless::rowText(0), std::string(80, ' '));
}

TEST(Object, SwitchToShorterSpriteShowsNothingUntilItWraps) {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    Sprite three(3);
    fill(three, "abc");
    Sprite one(1);
    fill(one, "z");
    Object o;
    o.setSprite(&three);
    o.setPosition(Position(3, 3));
    // At the default slowdown of 1, two draws move the index from 0 to 2, which is valid for the
    // three-frame sprite but past the end of the next one.
    o.draw();
    o.draw();
    ASSERT_EQ(o.getSpriteIndex(), 2);
    graphics.swapBuffers();

    // Changing the sprite keeps the animation state, so index 2 of a one-frame sprite is
    // drawn as an empty frame before the advance wraps it.
    o.setSprite(&one);
    std::string shown;
    for (int i = 0; i < 3; i++) {
        o.draw();
        shown += headless::charAt(3, 3);
        graphics.swapBuffers();
    }
    // The first draw uses index 2 and leaves the cell blank, then wraps to 0. The second shows z
    // and wraps again, so the third shows z too.
    EXPECT_EQ(shown, " zz");
}
