/*
 * Checks where a flame is placed for each facing, how long it burns and that killing does not use
 * it up, unlike a bullet. The lifetime test hands step events straight to the flame and kills two
 * zombies on the way, one by a move in the world and one by a collision event made by hand.
 * Deletion again waits for update().
 */
#include "GameTest.h"

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Flamethrower.h"
#include "game/Zombie.h"

#include <gtest/gtest.h>

#include <string>

using namespace gametest;

TEST(Flamethrower, BurnsInFrontOfTheOrigin) {
    startWithSprites();
    struct Case {
        const char* name;
        int facing;
        int x;
        int y;
    };
    // Up lies two cells from the origin and the other facings three: 10 - 2 = 8, but 10 + 3 = 13.
    // A facing of 9 is placed like left, at x 7.
    const Case cases[] = {
        {"up", 0, 10, 8},     {"down", 1, 10, 13},          {"left", 2, 7, 10},
        {"right", 3, 13, 10}, {"no such facing", 9, 7, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Flamethrower* p_flame = new Flamethrower(Position(10, 10), c.facing);
        EXPECT_EQ(spriteLabel(p_flame), "flame");
        EXPECT_EQ(p_flame->getType(), "Object");
        EXPECT_EQ(p_flame->getSolidness(), PASSABLE);
        EXPECT_EQ(p_flame->getPosition().getX(), c.x);
        EXPECT_EQ(p_flame->getPosition().getY(), c.y);
    }
}

TEST(Flamethrower, Burns120StepsWhateverItKills) {
    startWithSprites();
    Flamethrower* p_flame = new Flamethrower(Position(10, 10), 3);
    WorldManager& world = WorldManager::getInstance();
    // The loop sends 119 steps, and the 120th follows it. They go to the flame alone, so the
    // zombies do not walk meanwhile.
    for (int i = 1; i < 120; i++) {
        EventStep step;
        p_flame->eventHandler(&step);
        if (i == 40) {
            // A zombie walking on while inside the flame.
            Zombie* p_zombie = new Zombie;
            p_zombie->setPosition(Position(12, 10));
            world.moveObject(p_zombie, Position(13, 10));
            // The burnt zombie, marked but still listed, and two newcomers.
            EXPECT_EQ(countOfType("Zombie"), 3);
            world.update();
            EXPECT_FALSE(inWorld(p_zombie));
            EXPECT_EQ(countOfType("Zombie"), 2);
        }
        if (i == 80) {
            Zombie* p_zombie = new Zombie;
            // Here the flame takes the first role in the event, where the move above made the
            // zombie the one moving.
            EventCollision collision(p_flame, p_zombie, Position(13, 10));
            p_flame->eventHandler(&collision);
            world.update();
            EXPECT_FALSE(inWorld(p_zombie));
            EXPECT_EQ(countOfType("Zombie"), 2 + 2);
        }
    }
    // Would delete the flame if either kill or the 119th step had marked it.
    world.update();
    ASSERT_TRUE(inWorld(p_flame));
    EventStep last;
    p_flame->eventHandler(&last);
    world.update();
    EXPECT_FALSE(inWorld(p_flame));
}

TEST(Flamethrower, WithoutAPictureLogs) {
    GameManager::getInstance();
    const Flamethrower* p_flame = new Flamethrower(Position(10, 10), 1);
    EXPECT_TRUE(logged("Warning! Spite 'flame' not found"));
    EXPECT_EQ(p_flame->getSprite(), nullptr);
    // The place is worked out without a picture too: 10 + 3 for facing down.
    EXPECT_EQ(p_flame->getPosition().getY(), 13);
}
