/*
 * Exercises the ammunition pickup: the row of type, sprite and amount its constructor chooses, its
 * limited life, its indifference to zombies and its state when no sprite is loaded. The world
 * lists each object as it is created, and a marked one goes only in a later
 * WorldManager::update(). The tests therefore send events first, then call update(), then ask
 * inWorld().
 */
#include "GameTest.h"

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Zombie.h"

#include <gtest/gtest.h>

#include <string>

using namespace gametest;

TEST(Ammo, TakesItsRowByKind) {
    startWithSprites();
    struct Case {
        const char* kind;
        const char* type;
        int amount;
    };
    // A kind without a row of its own falls back to the bullet row but keeps its name:
    // rocketPickup gives type bulletPickup and amount 20, while getTypea() still answers
    // rocketPickup.
    const Case cases[] = {
        {"bulletPickup", "bulletPickup", 20},
        {"shotgunPickup", "shotgunPickup", 10},
        {"flamethrowerPickup", "flamethrowerPickup", 30},
        {"rocketPickup", "bulletPickup", 20},
        {"", "bulletPickup", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Ammo* p_ammo = new Ammo(c.kind, Position(30, 12));
        EXPECT_EQ(p_ammo->getType(), c.type);
        EXPECT_EQ(spriteLabel(p_ammo), c.type);
        EXPECT_EQ(p_ammo->getSpriteSlowdown(), 5);
        EXPECT_EQ(p_ammo->getAmount(), c.amount);
        EXPECT_EQ(p_ammo->getTypea(), c.kind);
        EXPECT_EQ(p_ammo->getSolidness(), PASSABLE);
        EXPECT_EQ(p_ammo->getPosition().getX(), 30);
        EXPECT_EQ(p_ammo->getPosition().getY(), 12);
    }
}

TEST(Ammo, WearsOutOnItsStep271) {
    startWithSprites();
    Ammo* p_ammo = new Ammo("shotgunPickup", Position(30, 12));
    steps(270);
    // steps() sends events but deletes nothing, so this update() is what would remove a pickup
    // marked too early.
    WorldManager::getInstance().update();
    ASSERT_TRUE(inWorld(p_ammo));
    steps(1);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_ammo));
}

// Bullets fly over pickups too (Bullet_test); only the player collects.
TEST(Ammo, AZombieLeavesItWhereItLies) {
    startWithSprites();
    Ammo* p_ammo = new Ammo("bulletPickup", Position(30, 12));
    Zombie* p_zombie = new Zombie;
    p_zombie->setPosition(Position(29, 12));
    WorldManager& world = WorldManager::getInstance();
    world.moveObject(p_zombie, Position(30, 12));
    // Handing the event over directly lets the test read the handler's answer, 0 for an event it
    // ignores.
    EventCollision collision(p_zombie, p_ammo, Position(30, 12));
    EXPECT_EQ(p_ammo->eventHandler(&collision), 0);
    world.update();
    EXPECT_TRUE(inWorld(p_ammo));
    EXPECT_EQ(p_ammo->getPosition().getX(), 30);
    EXPECT_TRUE(inWorld(p_zombie));
}

TEST(Ammo, WithoutAPictureLogsItsKind) {
    // The managers start but no sprite is loaded, so the constructor finds no picture.
    GameManager::getInstance();
    struct Case {
        const char* kind;
        const char* line;
    };
    const Case cases[] = {
        {"bulletPickup", "Ammo::Ammo: Warning! Sprite for bulletPickup does not exist!"},
        {"shotgunPickup", "Ammo::Ammo: Warning! Sprite for shotgunPickup does not exist!"},
        {"flamethrowerPickup",
         "Ammo::Ammo: Warning! Sprite for flamethrowerPickup does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Ammo* p_ammo = new Ammo(c.kind, Position(30, 12));
        EXPECT_EQ(logLines(c.line), 1);
        EXPECT_EQ(p_ammo->getSprite(), nullptr);
        EXPECT_EQ(p_ammo->getBox().getHorizontal(), 0);
    }
}
