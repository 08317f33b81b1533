/*
 * Checks how the world answers a request to move an object: which moves it refuses, who is told,
 * when an object hears that it left the screen, and when the view goes along. Movers write the
 * events they receive into one shared journal, so a test compares a whole exchange, order
 * included, with a list of strings. Collisions are judged by the box at the mover's present place,
 * which is why many cases begin with objects on the same cell.
 */
#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/WorldManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> journal;

// A one-cell object that writes down every event reaching it, with the collision's pair and
// destination.
struct Mover : Object {
    Mover(const std::string& name, Position at, Solidness solid) {
        setType(name);
        setSolidness(solid);
        setBox(Box(at, 1, 1));
        setPosition(at);
    }
    // A collision reads m:m>o@6,5: the receiver, the mover, the object touched and the destination
    // asked for. Other events give just the receiver and the type.
    int eventHandler(Event* p_e) override {
        std::string entry = getType() + ":" + p_e->getType();
        if (p_e->getType() == COLLISION_EVENT) {
            const EventCollision* p_c = static_cast<const EventCollision*>(p_e);
            entry = getType() + ":" + p_c->getObject1()->getType() + ">" +
                    p_c->getObject2()->getType() + "@" + std::to_string(p_c->getPosition().getX()) +
                    "," + std::to_string(p_c->getPosition().getY());
        }
        journal.push_back(entry);
        return 1;
    }
};

using Journal = std::vector<std::string>;

// The out-of-screen test reads the terminal's size, as on a real start.
class WorldManagerMovement : public ::testing::Test {
protected:
    void SetUp() override { GameManager::getInstance(); }
    WorldManager& world = WorldManager::getInstance();
};

} // namespace

// Both objects start on (5, 5), so they overlap when the move is asked for. Of these pairs only
// two blocking objects refuse it, and with an intangible one neither side hears anything. The
// mover is told first, and both events name it as the first object and carry the destination even
// when the move fails.
TEST_F(WorldManagerMovement, SolidnessPairs) {
    const Journal both = {"m:m>o@6,5", "o:m>o@6,5"};
    struct Case {
        const char* name;
        Solidness mover;
        Solidness other;
        int result;
        Journal events;
    };
    const Case cases[] = {
        {"blocking on blocking", BLOCKING, BLOCKING, -1, both},
        {"blocking on passable", BLOCKING, PASSABLE, 0, both},
        {"passable on blocking", PASSABLE, BLOCKING, 0, both},
        {"passable on passable", PASSABLE, PASSABLE, 0, both},
        {"blocking on intangible", BLOCKING, INTANGIBLE, 0, {}},
        {"intangible on blocking", INTANGIBLE, BLOCKING, 0, {}},
        {"intangible on intangible", INTANGIBLE, INTANGIBLE, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Mover m("m", Position(5, 5), c.mover);
        Mover o("o", Position(5, 5), c.other);
        EXPECT_EQ(world.moveObject(&m, Position(6, 5)), c.result);
        EXPECT_EQ(journal, c.events);
        EXPECT_EQ(m.getPosition().getX(), c.result == 0 ? 6 : 5);
        // The box has to travel with the position, and stay with it on a refusal, since the next
        // collision test reads the box.
        EXPECT_EQ(m.getBox().getCorner().getX(), c.result == 0 ? 6 : 5);
    }
}

TEST_F(WorldManagerMovement, BlockedPairStaysBlockedButMayMeetFromApart) {
    Mover m("m", Position(3, 5), BLOCKING);
    Mover o("o", Position(5, 5), BLOCKING);
    // The test uses the box where the mover is, so the move that makes the overlap is free.
    EXPECT_EQ(world.moveObject(&m, Position(5, 5)), 0);
    EXPECT_TRUE(journal.empty());

    // The boxes now overlap, so even the step to (4, 5), which would part the two, is refused.
    EXPECT_EQ(world.moveObject(&m, Position(6, 5)), -1);
    EXPECT_EQ(world.moveObject(&m, Position(4, 5)), -1);
    EXPECT_EQ(journal, Journal({"m:m>o@6,5", "o:m>o@6,5", "m:m>o@4,5", "o:m>o@4,5"}));
    EXPECT_EQ(m.getPosition().getX(), 5);

    // A refused move off the screen does not tell the mover it left.
    journal.clear();
    EXPECT_EQ(world.moveObject(&m, Position(-1, 5)), -1);
    EXPECT_EQ(journal, Journal({"m:m>o@-1,5", "o:m>o@-1,5"}));
}

// A blocker does not end the walk: a passable object listed after it is still told. World order
// here is the order of creation, so swapping the two swaps their pairs of events while the result
// stays -1.
TEST_F(WorldManagerMovement, EveryTouchedObjectHearsInWorldOrder) {
    struct Case {
        const char* name;
        bool passableFirst;
        Journal events;
    };
    const Case cases[] = {
        {"passable inserted first", true, {"m:m>p@5,6", "p:m>p@5,6", "m:m>b@5,6", "b:m>b@5,6"}},
        {"blocking inserted first", false, {"m:m>b@5,6", "b:m>b@5,6", "m:m>p@5,6", "p:m>p@5,6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Mover m("m", Position(5, 5), BLOCKING);
        Mover* p_first = new Mover(c.passableFirst ? "p" : "b", Position(5, 5),
                                   c.passableFirst ? PASSABLE : BLOCKING);
        Mover* p_second = new Mover(c.passableFirst ? "b" : "p", Position(5, 5),
                                    c.passableFirst ? BLOCKING : PASSABLE);
        EXPECT_EQ(world.moveObject(&m, Position(5, 6)), -1);
        EXPECT_EQ(journal, c.events);
        EXPECT_EQ(m.getPosition().getY(), 5);
        delete p_first;
        delete p_second;
    }
}

// An object's box overlaps itself, so the query has to leave the asker out. Later ghost and solid
// share its cell, and only solid is returned.
TEST_F(WorldManagerMovement, NeverCollidesWithItself) {
    Mover m("m", Position(5, 5), BLOCKING);
    Mover apart("apart", Position(7, 5), BLOCKING);
    EXPECT_EQ(world.isCollision(&m).getCount(), 0);
    EXPECT_EQ(world.moveObject(&m, Position(6, 5)), 0);
    EXPECT_TRUE(journal.empty());
    // Only solid neighbours count as touched.
    Mover ghost("ghost", Position(6, 5), INTANGIBLE);
    Mover solid("solid", Position(6, 5), PASSABLE);
    const ObjectList touched = world.isCollision(&m);
    ASSERT_EQ(touched.getCount(), 1);
    EXPECT_EQ(touched.createIterator().currentObject(), &solid);
}

// The event comes when a coordinate is below 0, the column is above 80 or the row is above 24.
// (-1, -1) breaks two limits and still gives one event.
TEST_F(WorldManagerMovement, OutOfScreenEvents) {
    // The terminal is 80 by 24: the column and row just past the last still count as on it.
    struct Case {
        Position where;
        int outs;
    };
    const Case cases[] = {
        {Position(80, 5), 0}, {Position(81, 5), 1},  {Position(-1, 5), 1},
        {Position(5, 24), 0}, {Position(5, 25), 1},  {Position(5, -1), 1},
        {Position(0, 0), 0},  {Position(80, 24), 0}, {Position(-1, -1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("(" + std::to_string(c.where.getX()) + ", " + std::to_string(c.where.getY()) +
                     ")");
        journal.clear();
        Mover m("m", Position(5, 5), INTANGIBLE);
        EXPECT_EQ(world.moveObject(&m, c.where), 0);
        // The count constructor: zero copies make an empty journal, one copy a single event.
        EXPECT_EQ(journal, Journal(c.outs, "m:__out__"));
    }

    journal.clear();
    Mover m("m", Position(79, 5), BLOCKING);
    // The event marks each move that ends outside, not just the crossing: 81, 82 and 83 raise one
    // each, 79 none, and the last 81 one more, four in all.
    for (int x : {81, 82, 83, 79, 81})
        world.moveObject(&m, Position(x, 5));
    EXPECT_EQ(journal, Journal(4, "m:__out__"));
}

TEST_F(WorldManagerMovement, RefusedMoveOfTheFollowedObjectKeepsTheView) {
    world.setBoundary(Box(Position(0, 0), 100, 50));
    world.setView(Box(Position(0, 0), 20, 10));
    Mover f("f", Position(50, 25), BLOCKING);
    Mover wall("wall", Position(50, 25), BLOCKING);
    ASSERT_EQ(world.setViewFollowing(&f), 0);
    ASSERT_EQ(world.getView().getCorner().getX(), 40);
    ASSERT_EQ(world.getView().getCorner().getY(), 20);

    EXPECT_EQ(world.moveObject(&f, Position(60, 30)), -1);
    EXPECT_EQ(world.getView().getCorner().getX(), 40);
    EXPECT_EQ(world.getView().getCorner().getY(), 20);

    // setPosition shifts the wall and its box without a collision test; moveObject would refuse,
    // because f blocks the wall just as the wall blocks f.
    wall.setPosition(Position(0, 0));
    EXPECT_EQ(world.moveObject(&f, Position(60, 30)), 0);
    EXPECT_EQ(world.getView().getCorner().getX(), 50);
    EXPECT_EQ(world.getView().getCorner().getY(), 25);
    EXPECT_EQ(world.getView().getHorizontal(), 20);
    EXPECT_EQ(world.getView().getVertical(), 10);

    // A move made by the world update re-centres it too.
    f.setXVelocity(-2.0f);
    // The followed x goes from 60 to 58, and 58 less half the view's width of 20 is 48.
    world.update();
    EXPECT_EQ(world.getView().getCorner().getX(), 48);
}
