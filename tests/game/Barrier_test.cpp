/*
 * Checks how long a barrier stands and whom it affects: a zombie that touches it is marked and two
 * new ones arrive, while the player, bullets and pickups pass. Collisions come from walking a
 * zombie with step events or from handing an EventCollision straight to the barrier. Marked
 * objects stay in the world's counts until the next update().
 */
#include "GameTest.h"

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Barrier.h"
#include "game/Bullet.h"
#include "game/Player.h"
#include "game/Zombie.h"
#include "game/game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace gametest;

TEST(Barrier, StandsUntilItsStep871) {
    startWithSprites();
    Barrier* p_barrier = new Barrier(Position(20, 10));
    EXPECT_EQ(p_barrier->getType(), "barrier");
    EXPECT_EQ(spriteLabel(p_barrier), "barrier");
    EXPECT_EQ(p_barrier->getSolidness(), PASSABLE);
    steps(870);
    WorldManager::getInstance().update();
    ASSERT_TRUE(inWorld(p_barrier));
    steps(1);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_barrier));
}

TEST(Barrier, AZombieWalkingIntoItIsReplacedByTwo) {
    startWithSprites();
    drawHUD();
    Barrier* p_barrier = new Barrier(Position(20, 10));
    // Heading 3: walking right, worth 5.
    srandom(seedWhere([] { return random() % 4 == 3; }));
    // seedWhere() uses up draws while it searches, so srandom() seeds again with its result; this
    // constructor must draw next, or the heading may not be 3.
    Zombie* p_zombie = new Zombie;
    p_zombie->setPosition(Position(17, 10));
    EventStep step;
    p_zombie->eventHandler(&step);
    EXPECT_EQ(countOfType("Zombie"), 1);
    // The first step went from x 17 to 18 and touched nothing; this one reaches 19 and meets the
    // barrier. The count of 3 is the marked zombie plus two newcomers.
    p_zombie->eventHandler(&step);
    EXPECT_EQ(countOfType("Zombie"), 3);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_zombie));
    EXPECT_EQ(countOfType("Zombie"), 2);
    EXPECT_EQ(counter("Score")->getValue(), 5);
    EXPECT_TRUE(inWorld(p_barrier));
}

TEST(Barrier, LetsEverythingButZombiesPass) {
    startWithSprites();
    Barrier* p_barrier = new Barrier(Position(20, 10));
    Object* const others[] = {new Player, new Bullet(Position(20, 10), 0),
                              new Ammo("bulletPickup", Position(20, 10))};
    for (Object* p_other : others) {
        SCOPED_TRACE(p_other->getType());
        EventCollision collision(p_other, p_barrier, Position(20, 10));
        p_barrier->eventHandler(&collision);
        // The barrier must ignore the other object in either role, moving or hit.
        EventCollision reversed(p_barrier, p_other, Position(20, 10));
        p_barrier->eventHandler(&reversed);
        // Each update also moves the bullet two cells up: from y 7 it is at 3 when its own turn is
        // checked, still on the screen.
        WorldManager::getInstance().update();
        EXPECT_TRUE(inWorld(p_other));
        EXPECT_EQ(countOfType("Zombie"), 0);
    }
}

TEST(Barrier, WithoutAPictureLogs) {
    GameManager::getInstance();
    const Barrier* p_barrier = new Barrier(Position(20, 10));
    EXPECT_TRUE(logged("Barrier::Barrier() Warning! could not find sprite barrier"));
    EXPECT_EQ(p_barrier->getSprite(), nullptr);
    EXPECT_EQ(p_barrier->getPosition().getX(), 20);
}
