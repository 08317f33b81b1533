/*
 * Checks a plain zombie from entry to death: the edge it enters from, its walk, its return after
 * leaving, what it pays and drops, and what its touch does. Much of this hangs on random(), so
 * tests either replay the draws to work out the expected result or search for a seed that gives
 * the wanted one. The order of draws is therefore part of what is tested: building and re-entry
 * each take a heading and then a place along the edge, and death takes one for the pickup. Deaths
 * take effect in WorldManager's update, after markForDelete or a contact.
 */
#include "GameTest.h"

#include "engine/EventOut.h"
#include "engine/GameManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Barrier.h"
#include "game/Flamethrower.h"
#include "game/Keys.h"
#include "game/Player.h"
#include "game/Sgun.h"
#include "game/Zombie.h"
#include "game/game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace gametest;

namespace {

// Indexed by heading: 0 down, 1 left, 2 up, 3 right. Even headings are vertical and odd ones
// horizontal. The shotgun blast numbers its facings differently, with 0 for up, so the two must
// not be mixed.
const char* const HEADING_SPRITES[] = {"zombieDown", "zombieLeft", "zombieUp", "zombieRight"};

// No update follows the steps, so an object marked for deletion here stays in the world until the
// caller runs one.
void stepOne(Object* p_o, int count) {
    for (int i = 0; i < count; i++) {
        EventStep step;
        p_o->eventHandler(&step);
    }
}

// The seed whose first draw gives this heading.
unsigned seedForHeading(int heading) {
    return seedWhere([heading] { return random() % 4 == heading; });
}

} // namespace

TEST(Zombie, EntersFromTheEdgeItDraws) {
    startWithSprites();
    for (int heading = 0; heading < 4; heading++) {
        SCOPED_TRACE(heading);
        const unsigned seed = seedForHeading(heading);
        srandom(seed);
        // Throws away the heading draw, which the seed already fixes, so that the next draw is the
        // place along the edge.
        random();
        // A zombie being built has an empty box, so the far edges are one past the screen.
        const int along = static_cast<int>(random() % (heading % 2 == 0 ? 80 : 24));
        const Position expected[] = {Position(along, 0), Position(80, along), Position(along, 24),
                                     Position(0, along)};
        // Rewinds the sequence so that the constructor takes the same two draws as the calculation
        // above. An extra draw in the constructor before these would break the match.
        srandom(seed);
        const Zombie* p_zombie = new Zombie;
        EXPECT_EQ(p_zombie->getPosition().getX(), expected[heading].getX());
        EXPECT_EQ(p_zombie->getPosition().getY(), expected[heading].getY());
        EXPECT_EQ(spriteLabel(p_zombie), HEADING_SPRITES[heading]);
        EXPECT_EQ(p_zombie->getType(), "Zombie");
        EXPECT_EQ(p_zombie->getSolidness(), PASSABLE);
        EXPECT_EQ(p_zombie->getSpriteSlowdown(), 3);
        // The box has its size once the sprite is set, which comes after the entry position was
        // worked out.
        EXPECT_EQ(p_zombie->getBox().getHorizontal(), 3);
    }
}

// Newcomers are built at the top left corner before they enter; what covers that corner must
// neither catch them nor be caught by them (a barrier there once replaced newcomers for ever).
TEST(Zombie, NewcomersAreNotCaughtAtTheCornerTheyAreBuiltAt) {
    startWithSprites();
    Player* const p_player = new Player;
    p_player->setPosition(Position(0, 0));
    Barrier* const p_barrier = new Barrier(Position(0, 0));
    new Flamethrower(Position(3, 0), 2);
    // Facing up puts the blast 3 left of and 3 above its origin, so (3, 3) lands it on the corner
    // (0, 0).
    new Sgun(Position(3, 3), 0);
    for (int i = 0; i < 20; i++)
        new Zombie;
    WorldManager::getInstance().update();
    EXPECT_EQ(countOfType("Zombie"), 20);
    EXPECT_EQ(countOfType("Gameover"), 0);
    EXPECT_TRUE(inWorld(p_barrier));
}

TEST(Zombie, WalksOneCellAStep) {
    startWithSprites();
    struct Case {
        const char* name;
        int heading;
        Position from;
        Position to;
    };
    // Each path stays on the screen for all 10 steps; leaving it would trigger a re-entry and
    // spoil the distance.
    const Case cases[] = {
        {"down", 0, Position(10, 2), Position(10, 12)},
        {"left", 1, Position(70, 7), Position(60, 7)},
        {"up", 2, Position(10, 20), Position(10, 10)},
        {"right", 3, Position(0, 7), Position(10, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srandom(seedForHeading(c.heading));
        Zombie* p_zombie = new Zombie;
        p_zombie->setPosition(c.from);
        stepOne(p_zombie, 10);
        EXPECT_EQ(p_zombie->getPosition().getX(), c.to.getX());
        EXPECT_EQ(p_zombie->getPosition().getY(), c.to.getY());
        WorldManager::getInstance().markForDelete(p_zombie);
        WorldManager::getInstance().update();
    }
}

TEST(Zombie, ReentersFromAFreshEdgeWhenItLeaves) {
    startWithSprites();
    const unsigned seed = seedForHeading(3);
    srandom(seed);
    // These two draws are the heading and place used by the constructor. The two after them belong
    // to the re-entry.
    random();
    random();
    const int heading = static_cast<int>(random() % 4);
    const int along = static_cast<int>(random() % (heading % 2 == 0 ? 80 : 24));
    // Now the box is the 3 by 3 of the last sprite shown.
    const Position expected[] = {Position(along, 0), Position(77, along), Position(along, 21),
                                 Position(0, along)};
    srandom(seed);
    Zombie* p_zombie = new Zombie;
    // Heading right from x 80, one step takes it off the screen. The re-entry happens within that
    // same step, so the zombie is found exactly on the new edge, not one cell in.
    p_zombie->setPosition(Position(80, 7));
    stepOne(p_zombie, 1);
    EXPECT_EQ(p_zombie->getPosition().getX(), expected[heading].getX());
    EXPECT_EQ(p_zombie->getPosition().getY(), expected[heading].getY());
    EXPECT_EQ(spriteLabel(p_zombie), HEADING_SPRITES[heading]);
}

TEST(Zombie, PaysByItsHeading) {
    startWithSprites();
    drawHUD();
    ViewObject* p_score = counter("Score");
    // Vertical walkers pay 10 and horizontal ones 5.
    const int values[] = {10, 5, 10, 5};
    for (int heading = 0; heading < 4; heading++) {
        SCOPED_TRACE(heading);
        srandom(seedForHeading(heading));
        Zombie* p_zombie = new Zombie;
        // The score carries over between headings, so the payment is measured as a difference
        // around the deletion.
        const int before = p_score->getValue();
        WorldManager::getInstance().markForDelete(p_zombie);
        WorldManager::getInstance().update();
        EXPECT_EQ(p_score->getValue() - before, values[heading]);
    }
}

TEST(Zombie, MayDropAPickupWhereItDies) {
    startWithSprites();
    struct Case {
        int draw;
        const char* kind;
    };
    // The rows are the two ends of each band of random() % 100: 0 to 70 drops nothing, 71 to 90
    // bullets, 91 to 95 a shotgun, 96 to 99 a flamethrower.
    const Case cases[] = {
        {0, ""},
        {70, ""},
        {71, "bulletPickup"},
        {90, "bulletPickup"},
        {91, "shotgunPickup"},
        {95, "shotgunPickup"},
        {96, "flamethrowerPickup"},
        {99, "flamethrowerPickup"},
    };
    int x = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        Zombie* p_zombie = new Zombie;
        // Each zombie dies 8 columns further on, from x 12 to x 68, so pickups left by earlier
        // rows are not counted for this one.
        x += 8;
        p_zombie->setPosition(Position(x, 10));
        // Seeded after the zombie is built, because its constructor draws too and would use up the
        // chosen value.
        srandom(seedWhere([&c] { return random() % 100 == c.draw; }));
        WorldManager::getInstance().markForDelete(p_zombie);
        WorldManager::getInstance().update();
        std::string dropped;
        for (const char* kind : {"bulletPickup", "shotgunPickup", "flamethrowerPickup"})
            for (Object* p_o : objectsOfType(kind))
                if (p_o->getPosition().getX() == x && p_o->getPosition().getY() == 10)
                    dropped += kind;
        // Names are joined as they are found, so a second pickup in the same cell would fail the
        // comparison as well.
        EXPECT_EQ(dropped, c.kind);
    }
}

TEST(Zombie, ItsTouchKillsThePlayerEveryTime) {
    startWithSprites();
    Player* p_player = new Player;
    // The player walks into a zombie: the contact is found at its second step.
    Zombie* p_first = new Zombie;
    p_first->setPosition(Position(8, 5));
    press(ARROW_RIGHT);
    EXPECT_EQ(countOfType("Gameover"), 0);
    press(ARROW_RIGHT);
    EXPECT_EQ(countOfType("Gameover"), 1);
    EXPECT_EQ(p_player->getPosition().getX(), 7);
    // A dead player no longer walks: x stays at 7.
    press(ARROW_RIGHT);
    EXPECT_EQ(p_player->getPosition().getX(), 7);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_first));

    // A zombie walking into the player, already dead, kills it again.
    srandom(seedForHeading(0));
    Zombie* p_second = new Zombie;
    p_second->setPosition(Position(7, 2));
    stepOne(p_second, 2);
    // The first Gameover is still in the world, so a second death brings the count to 2.
    EXPECT_EQ(countOfType("Gameover"), 2);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_second));
    EXPECT_TRUE(inWorld(p_player));
    press('d');
    // The dead player remains an object in the world, but the key leaves its facing at 0.
    EXPECT_EQ(p_player->getDirectionFacing(), 0);
}

TEST(Zombie, WithoutAPictureForItsHeadingKeepsTheOneItShows) {
    startWithSprites();
    ResourceManager::getInstance().unloadSprite("zombieLeft");
    // Enters heading left, with no picture yet; re-enters heading down.
    srandom(seedWhere([] {
        if (random() % 4 != 1)
            return false;
        // Skips the draw for the place along the edge, so the third draw is the heading of the
        // re-entry.
        random();
        return random() % 4 == 0;
    }));
    Zombie* p_zombie = new Zombie;
    EXPECT_TRUE(logged("Zombie::Zombie() Warning! Sprite 'zombieLeft' not found"));
    EXPECT_EQ(p_zombie->getSprite(), nullptr);
    // Without a sprite the zombie has slowdown 1 and an empty box, against 3 and 3 when the
    // picture loads.
    EXPECT_EQ(p_zombie->getSpriteSlowdown(), 1);
    EXPECT_EQ(p_zombie->getBox().getHorizontal(), 0);
    EventOut out;
    p_zombie->eventHandler(&out);
    EXPECT_EQ(spriteLabel(p_zombie), "zombieDown");
    // Heading left again: the picture stays.
    srandom(seedForHeading(1));
    p_zombie->eventHandler(&out);
    EXPECT_EQ(spriteLabel(p_zombie), "zombieDown");
    // Steps on while the heading is left and the picture still shows down, a state that must not
    // stop the handler.
    stepOne(p_zombie, 3);
}

// A zombie tells what it touched by the type the object has at that moment, however late it was
// set, and by the exact string.
TEST(Zombie, TellsWhatItTouchedByItsTypeOfTheMoment) {
    startWithSprites();
    Object* const p_other = new Object;
    p_other->setSolidness(PASSABLE);
    // The box covers (21, 11), where each zombie is placed below.
    p_other->setBox(Box(Position(20, 10), 3, 3));
    struct Case {
        const char* type;
        int gameovers;
        int newcomers;
    };
    const Case cases[] = {
        {"Object", 0, 0}, {"barrier", 0, 1}, {"Barrier", 0, 0},
        {"Player", 1, 0}, {"Player ", 0, 0}, {"Zombie", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        p_other->setType(c.type);
        Zombie* const p_zombie = new Zombie;
        p_zombie->setPosition(Position(21, 11));
        // Read just before the contact, so leftovers from earlier rows cancel out. In the "Zombie"
        // row p_other itself is counted, both before and after.
        const int gameovers = countOfType("Gameover");
        const int zombies = countOfType("Zombie");
        // The target is the cell the zombie already stands on; the call is made for the contact
        // check, not for the distance.
        WorldManager::getInstance().moveObject(p_zombie, Position(21, 11));
        EXPECT_EQ(countOfType("Gameover"), gameovers + c.gameovers);
        EXPECT_EQ(countOfType("Zombie"), zombies + c.newcomers);
        WorldManager::getInstance().markForDelete(p_zombie);
        WorldManager::getInstance().update();
    }
}
