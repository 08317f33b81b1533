/*
 * Checks how a zombie that follows the player picks its next cell. The player's place is read from
 * the global p_player_pos, so each test sets it before sending a step, and no Player object is
 * needed. In line with the player the move is fixed; off both axes a random draw picks the axis,
 * so those cases seed the generator first. One step moves the zombie one cell and shows the sprite
 * of that direction.
 */
#include "GameTest.h"

#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Globals.h"
#include "game/ZombieSmart.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace gametest;

namespace {

// One move: where the zombie and player stand, the cell the zombie must reach, and the sprite it
// must then show.
struct Case {
    const char* name;
    Position zombie;
    Position player;
    Position to;
    const char* sprite;
};

void expectOneMove(ZombieSmart* p_zombie, const Case& c) {
    p_zombie->setPosition(c.zombie);
    p_player_pos = c.player;
    EventStep step;
    EXPECT_EQ(p_zombie->eventHandler(&step), 1);
    EXPECT_EQ(p_zombie->getPosition().getX(), c.to.getX());
    EXPECT_EQ(p_zombie->getPosition().getY(), c.to.getY());
    EXPECT_EQ(spriteLabel(p_zombie), c.sprite);
}

} // namespace

TEST(ZombieSmart, WalksStraightAtAPlayerInLine) {
    startWithSprites();
    ZombieSmart* p_zombie = new ZombieSmart;
    EXPECT_EQ(p_zombie->getType(), "Zombie");
    // No seed is set, because these results must not depend on a draw. One zombie serves all rows,
    // and each row expects a different sprite from the row before, so a picture left over from the
    // last move would fail. Standing on the player counts as in line and goes down.
    const Case cases[] = {
        {"player below", Position(10, 4), Position(10, 9), Position(10, 5), "zombieDown"},
        {"player to the left", Position(12, 9), Position(10, 9), Position(11, 9), "zombieLeft"},
        {"player above", Position(10, 9), Position(10, 4), Position(10, 8), "zombieUp"},
        {"player to the right", Position(8, 9), Position(10, 9), Position(9, 9), "zombieRight"},
        {"on the player", Position(10, 9), Position(10, 9), Position(10, 10), "zombieDown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectOneMove(p_zombie, c);
    }
}

TEST(ZombieSmart, OtherwiseChoosesAnAxisAtRandom) {
    startWithSprites();
    ZombieSmart* p_zombie = new ZombieSmart;
    struct Draw {
        int value;
        Case move;
    };
    // The draw plus one above 50 closes in across, otherwise down or up.
    const Draw draws[] = {
        {50, {"draw 51", Position(10, 4), Position(15, 9), Position(11, 4), "zombieRight"}},
        {99, {"draw 100", Position(10, 4), Position(5, 9), Position(9, 4), "zombieLeft"}},
        {49, {"draw 50", Position(10, 4), Position(15, 9), Position(10, 5), "zombieDown"}},
        {0, {"draw 1", Position(10, 9), Position(15, 4), Position(10, 8), "zombieUp"}},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.move.name);
        // Reseeding makes the handler's first draw equal d.value, which is one less than the
        // number in the case name: 50 becomes 51 and moves across, while 49 becomes 50 and moves
        // down.
        srandom(seedWhere([&d] { return random() % 100 == d.value; }));
        expectOneMove(p_zombie, d.move);
    }
}

TEST(ZombieSmart, ReentersWhenItLeavesTheScreen) {
    startWithSprites();
    ZombieSmart* p_zombie = new ZombieSmart;
    p_zombie->setPosition(Position(81, 7));
    p_player_pos = Position(90, 7);
    EventStep step;
    p_zombie->eventHandler(&step);
    // Off the screen at x 82, so it re-enters at an edge.
    const Position at = p_zombie->getPosition();
    // The far edges are 80 - 3 = 77 and 24 - 3 = 21, leaving room for the 3 by 3 box.
    EXPECT_TRUE(at.getX() == 0 || at.getY() == 0 || at.getX() == 77 || at.getY() == 21);
    WorldManager::getInstance().markForDelete(p_zombie);
    WorldManager::getInstance().update();
    // Re-entry moves the same zombie, so nothing of its type is left once it is deleted.
    EXPECT_EQ(countOfType("Zombie"), 0);
}
