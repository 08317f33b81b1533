/*
 * Follows a bullet from its starting cell to its end, off the screen or in a zombie, and over the
 * things it must not hit. World updates alone move it, with no step events. An update deletes what
 * was marked earlier and then moves objects, so a bullet that hits or leaves during one update is
 * still listed until the next. The last test fills that gap with further collisions.
 */
#include "GameTest.h"

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Barrier.h"
#include "game/Bullet.h"
#include "game/Zombie.h"
#include "game/game.h"

#include <gtest/gtest.h>

#include <string>

using namespace gametest;

TEST(Bullet, FliesTwoCellsAStepUntilItLeaves) {
    startWithSprites();
    Bullet* p_bullet = new Bullet(Position(5, 5), 0);
    EXPECT_EQ(spriteLabel(p_bullet), "bulletUp");
    EXPECT_EQ(p_bullet->getSpriteSlowdown(), 5);
    EXPECT_EQ(p_bullet->getSolidness(), BLOCKING);
    WorldManager& world = WorldManager::getInstance();
    // Facing 0 starts three cells above the origin, at y 2, so the first update brings the bullet
    // to 0 and the second to -2.
    world.update();
    EXPECT_EQ(p_bullet->getPosition().getY(), 0);
    // Off the top: it marks itself, and the next update deletes it.
    world.update();
    EXPECT_EQ(p_bullet->getPosition().getY(), -2);
    ASSERT_TRUE(inWorld(p_bullet));
    world.update();
    EXPECT_FALSE(inWorld(p_bullet));
}

TEST(Bullet, MeetingAZombieKillsItAndBringsTwoMore) {
    startWithSprites();
    drawHUD();
    Bullet* p_bullet = new Bullet(Position(5, 5), 0);
    Zombie* p_zombie = new Zombie;
    p_zombie->setPosition(Position(5, -1));
    // The random heading decides the pay, so it is read from the sprite now, while the zombie
    // still exists; the third update deletes it.
    const int value =
        spriteLabel(p_zombie) == "zombieUp" || spriteLabel(p_zombie) == "zombieDown" ? 10 : 5;
    WorldManager& world = WorldManager::getInstance();
    world.update();
    EXPECT_EQ(countOfType("Zombie"), 1);
    // Moving from y 0 to -2, the bullet meets the zombie at -1. The count of 3 includes that
    // zombie, marked but not yet deleted.
    world.update();
    EXPECT_EQ(countOfType("Zombie"), 3);
    world.update();
    EXPECT_FALSE(inWorld(p_bullet));
    EXPECT_FALSE(inWorld(p_zombie));
    EXPECT_EQ(countOfType("Zombie"), 2);
    EXPECT_EQ(counter("Score")->getValue(), value);
}

TEST(Bullet, FliesOverPickupsAndBarriers) {
    startWithSprites();
    Bullet* p_bullet = new Bullet(Position(5, 5), 3);
    Ammo* p_ammo = new Ammo("bulletPickup", Position(10, 6));
    Barrier* p_barrier = new Barrier(Position(14, 6));
    WorldManager& world = WorldManager::getInstance();
    for (int i = 0; i < 6; i++)
        world.update();
    // It starts at 5 + 3 = 8 and makes six moves of two; anything that stopped it would leave x
    // below 20.
    EXPECT_EQ(p_bullet->getPosition().getX(), 8 + 12);
    EXPECT_TRUE(inWorld(p_ammo));
    EXPECT_TRUE(inWorld(p_barrier));
    EXPECT_EQ(countOfType("Zombie"), 0);
}

TEST(Bullet, WithoutAPictureLogsAndStillFlies) {
    GameManager::getInstance();
    Bullet* p_bullet = new Bullet(Position(5, 5), 2);
    EXPECT_TRUE(logged("Bullet::Bullet: Warning! Sprite for bullet does not exist!"));
    EXPECT_EQ(p_bullet->getSprite(), nullptr);
    EXPECT_EQ(p_bullet->getPosition().getX(), 2);
    EXPECT_EQ(p_bullet->getXVelocity(), -2.0f);
}

// Marked during the world's movement, a bullet stays until the next deletion pass, and the
// zombie it hit can touch it again meanwhile; that must not bring in two more.
TEST(Bullet, IsSpentByItsFirstZombie) {
    startWithSprites();
    Bullet* p_bullet = new Bullet(Position(5, 5), 0);
    Zombie* p_zombie = new Zombie;
    Zombie* p_other = new Zombie;
    EventCollision first(p_bullet, p_zombie, Position(6, 2));
    p_bullet->eventHandler(&first);
    EXPECT_EQ(countOfType("Zombie"), 4);
    EventCollision again(p_zombie, p_bullet, Position(6, 2));
    p_bullet->eventHandler(&again);
    EventCollision another(p_other, p_bullet, Position(6, 2));
    p_bullet->eventHandler(&another);
    // The two zombies made here plus the two from the first hit; a second pair would make 6.
    EXPECT_EQ(countOfType("Zombie"), 4);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_bullet));
    EXPECT_FALSE(inWorld(p_zombie));
    EXPECT_TRUE(inWorld(p_other));
    // What remains is p_other, which a spent bullet does not kill, and the two newcomers.
    EXPECT_EQ(countOfType("Zombie"), 3);
}
