/*
 * Checks which objects the world draws and in what order, and how its view is placed, clamped and
 * tied to an object. A Letter enters the world as it is built and notes its draw calls in one
 * list, so a test can compare the order of the calls as well as the characters left on the
 * headless terminal. The clamping and following tests set boundary and view first, because the
 * expected corner depends on the extents of both.
 */
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/Utility.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using inspect::inWorld;
using inspect::logLines;

namespace {

std::vector<std::string> drawn;

// Draws a one-cell sprite of its own letter and notes each time the world asks it to.
struct Letter : Object {
    Sprite sprite;
    Letter(char letter, Position at, int layer) : sprite(1) {
        setType(std::string(1, letter));
        sprite.setWidth(1);
        sprite.setHeight(1);
        sprite.addFrame(Frame(1, 1, std::string(1, letter)));
        setSprite(&sprite);
        setPosition(at);
        setAltitude(layer);
        setSolidness(INTANGIBLE);
    }
    // Notes the call before passing it on, so the list shows what the world asked for even if
    // nothing reaches the terminal.
    void draw() override {
        drawn.push_back(getType());
        Object::draw();
    }
};

class WorldManagerDrawing : public ::testing::Test {
protected:
    void SetUp() override { GameManager::getInstance(); }
    WorldManager& world = WorldManager::getInstance();
};

} // namespace

// Altitudes go from low to high and ties keep insertion order: B, C and D at 0, then E at 2, A at
// 3 and F at 4. The later drawing wins a shared cell, so A covers B although A entered the world
// first.
TEST_F(WorldManagerDrawing, LowerAltitudesFirstThenWorldOrder) {
    Letter high('A', Position(5, 5), 3);
    Letter low('B', Position(5, 5), 0);
    Letter under('C', Position(6, 5), 0);
    Letter over('D', Position(6, 5), 0);
    Letter middle('E', Position(7, 5), 2);
    Letter top('F', Position(7, 5), 4);
    world.draw();
    EXPECT_EQ(drawn, std::vector<std::string>({"B", "C", "D", "E", "A", "F"}));
    EXPECT_EQ(headless::charAt(5, 5), 'A');
    EXPECT_EQ(headless::charAt(6, 5), 'D');
    EXPECT_EQ(headless::charAt(7, 5), 'F');
}

// One cell inside the boundary, columns 0 to 79 and rows 0 to 23, is enough to be drawn. Three
// cells from -3 end at -1 and miss it; three from -2 end at 0 and touch it.
TEST_F(WorldManagerDrawing, OnlyObjectsTouchingTheBoundaryAreDrawn) {
    struct Case {
        const char* name;
        Box box;
        bool drawn;
    };
    const Case cases[] = {
        {"wholly left of column 0", Box(Position(-3, 5), 3, 1), false},
        {"last cell on column 0", Box(Position(-2, 5), 3, 1), true},
        {"right of the last column", Box(Position(80, 5), 1, 1), false},
        {"on the last column", Box(Position(79, 5), 1, 1), true},
        {"above row 0", Box(Position(5, -2), 1, 2), false},
        {"below the last row", Box(Position(5, 24), 1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawn.clear();
        Letter o('o', Position(0, 0), 0);
        // The letter was placed at (0, 0) in every case, so the outcome rests on this box alone.
        o.setBox(c.box);
        world.draw();
        EXPECT_EQ(drawn.size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(WorldManagerDrawing, CountersAreDrawnOutsideTheBoundary) {
    // A boundary smaller than the terminal leaves cells that can be drawn but lie outside it.
    world.setBoundary(Box(Position(0, 0), 20, 10));
    ViewObject counter;
    counter.setViewString("Score");
    Letter outside('X', Position(40, 5), 0);
    Letter inside('I', Position(10, 5), 0);
    world.draw();
    // The text starts at column 36, past the 20 columns of the boundary, and still shows, while
    // the same draw leaves out the X at column 40.
    EXPECT_EQ(headless::rowText(1).substr(36, 9), " Score 0 ");
    EXPECT_EQ(headless::charAt(40, 5), ' ');
    EXPECT_EQ(headless::charAt(10, 5), 'I');
}

TEST_F(WorldManagerDrawing, EmptyWorldDrawsNothing) {
    world.draw();
    for (int y = 0; y < 24; y++)
        EXPECT_EQ(headless::rowText(y), std::string(80, ' ')) << "row " << y;
}

// The corner is the centre less half the view, held between 0 and the boundary's extent less the
// view's. Centre (95, 48) with a 20 by 10 view gives (85, 43), cut to (80, 40). With a view wider
// than the boundary the upper limit is negative, 10 - 20 = -10, and 0 wins.
TEST_F(WorldManagerDrawing, ViewPositionIsClampedToTheBoundary) {
    struct Case {
        const char* name;
        Box boundary;
        int viewH;
        int viewV;
        Position centre;
        Position corner;
    };
    const Box big(Position(0, 0), 100, 50);
    const Box screen(Position(0, 0), 80, 24);
    const Case cases[] = {
        {"middle", big, 20, 10, Position(50, 25), Position(40, 20)},
        {"near the top left", big, 20, 10, Position(5, 5), Position(0, 0)},
        {"near the bottom right", big, 20, 10, Position(95, 48), Position(80, 40)},
        {"odd extents halve down", big, 21, 11, Position(50, 25), Position(40, 20)},
        {"boundary corner is not read", Box(Position(30, 30), 100, 50), 20, 10, Position(5, 5),
         Position(0, 0)},
        {"view wider than the boundary", Box(Position(0, 0), 10, 50), 20, 10, Position(50, 25),
         Position(0, 20)},
        {"equal extents, centre", screen, 80, 24, Position(40, 12), Position(0, 0)},
        {"equal extents, origin", screen, 80, 24, Position(0, 0), Position(0, 0)},
        {"equal extents, far corner", screen, 80, 24, Position(79, 23), Position(0, 0)},
        {"equal extents, off the world", screen, 80, 24, Position(500, -500), Position(0, 0)},
    };
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.setBoundary(c.boundary);
        // No case expects a corner of 7, so a call that left the view alone would show.
        world.setView(Box(Position(7, 7), c.viewH, c.viewV));
        world.setViewPosition(c.centre);
        calls++;
        const Box view = world.getView();
        EXPECT_EQ(view.getCorner().getX(), c.corner.getX());
        EXPECT_EQ(view.getCorner().getY(), c.corner.getY());
        EXPECT_EQ(view.getHorizontal(), c.viewH);
        EXPECT_EQ(view.getVertical(), c.viewV);
    }
    EXPECT_EQ(logLines("ENTERED setViewPosition"), calls);
}

TEST_F(WorldManagerDrawing, ViewFollowsOnlyObjectsInTheWorld) {
    world.setBoundary(Box(Position(0, 0), 100, 50));
    world.setView(Box(Position(0, 0), 20, 10));
    Letter f('f', Position(50, 25), 0);
    std::unique_ptr<Letter> stray(new Letter('s', Position(10, 10), 0));
    // Unlisted but not destroyed: the unique_ptr still owns it, which makes it a live object that
    // the world does not hold.
    ASSERT_EQ(world.removeObject(stray.get()), 0);
    // Solid, so that any mistaken view move would come from an ordinary made move.
    f.setSolidness(BLOCKING);
    stray->setSolidness(BLOCKING);

    EXPECT_EQ(world.setViewFollowing(stray.get()), -1);
    world.moveObject(stray.get(), Position(60, 30));
    EXPECT_EQ(world.getView().getCorner().getX(), 0);

    EXPECT_EQ(world.setViewFollowing(&f), 0);
    EXPECT_EQ(world.getView().getCorner().getX(), 40);
    EXPECT_EQ(world.getView().getCorner().getY(), 20);
    // A refused newcomer leaves the old following in place.
    EXPECT_EQ(world.setViewFollowing(stray.get()), -1);
    world.moveObject(&f, Position(60, 30));
    EXPECT_EQ(world.getView().getCorner().getX(), 50);
    EXPECT_EQ(world.getView().getCorner().getY(), 25);

    // Null is accepted and ends the following without moving the view. Were f still followed, the
    // move to (10, 10) would bring the corner to (0, 5).
    EXPECT_EQ(world.setViewFollowing(nullptr), 0);
    EXPECT_EQ(world.getView().getCorner().getX(), 50);
    world.moveObject(&f, Position(10, 10));
    EXPECT_EQ(world.getView().getCorner().getX(), 50);
    EXPECT_EQ(world.getView().getCorner().getY(), 25);
}

// The view's corner is subtracted without clamping, so points left of or above the view come out
// negative.
TEST_F(WorldManagerDrawing, WorldToViewIsRelativeToTheViewCorner) {
    world.setView(Box(Position(4, 2), 20, 10));
    const Position p = worldToView(Position(10, 5));
    EXPECT_EQ(p.getX(), 6);
    EXPECT_EQ(p.getY(), 3);
    const Position origin = worldToView(Position(0, 0));
    EXPECT_EQ(origin.getX(), -4);
    EXPECT_EQ(origin.getY(), -2);
}
