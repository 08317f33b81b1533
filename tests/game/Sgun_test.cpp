/*
 * Checks where a shotgun blast appears, how long it lives and what it does to zombies. Events are
 * handed straight to the blast's handler, so timing and contacts come from the test and not from a
 * running game loop. A spent blast or a hit zombie stays in the world until WorldManager's update,
 * which is why counts differ before and after that call.
 */
#include "GameTest.h"

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Sgun.h"
#include "game/Zombie.h"

#include <gtest/gtest.h>

#include <string>

using namespace gametest;

namespace {

// Step events to the blast alone, then the world's deletions.
void age(Object* p_o, int count) {
    // The update comes once, after all the steps, so a blast that ends on the last step is gone
    // when this returns. The caller must not pass the pointer again after that.
    for (int i = 0; i < count; i++) {
        EventStep step;
        p_o->eventHandler(&step);
    }
    WorldManager::getInstance().update();
}

} // namespace

TEST(Sgun, StandsInFrontOfTheOrigin) {
    startWithSprites();
    struct Case {
        const char* name;
        int facing;
        const char* sprite;
        int x;
        int y;
    };
    // The offset from the origin depends on the facing: up is (-3, -3), down (-3, +3), left (-3,
    // -2) and right (+3, -2). From (10, 10) facing right, that gives (13, 8).
    const Case cases[] = {
        {"up", 0, "sgunUp", 7, 7},
        {"down", 1, "sgunDown", 7, 13},
        {"left", 2, "sgunLeft", 7, 8},
        {"right", 3, "sgunRight", 13, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Sgun* p_blast = new Sgun(Position(10, 10), c.facing);
        EXPECT_EQ(p_blast->getType(), "Sgun");
        EXPECT_EQ(spriteLabel(p_blast), c.sprite);
        EXPECT_EQ(p_blast->getPosition().getX(), c.x);
        EXPECT_EQ(p_blast->getPosition().getY(), c.y);
        EXPECT_EQ(p_blast->getXVelocity(), 0.0f);
        EXPECT_EQ(p_blast->getYVelocity(), 0.0f);
    }
}

TEST(Sgun, LastsOnePlayOfItsAnimation) {
    startWithSprites();
    Sgun* p_blast = new Sgun(Position(10, 10), 3);
    ASSERT_EQ(p_blast->getSprite()->getFrameCount(), 3);
    // Three frames over 15 steps is 5 steps a frame. The assertion after step 14 also guards the
    // pointer, since the next call steps the blast again.
    age(p_blast, 14);
    ASSERT_TRUE(inWorld(p_blast));
    age(p_blast, 1);
    EXPECT_FALSE(inWorld(p_blast));
}

TEST(Sgun, WithoutAPictureLogsAndLastsFifteenSteps) {
    GameManager::getInstance();
    Sgun* p_blast = new Sgun(Position(10, 10), 3);
    EXPECT_TRUE(logged("Sgun::Sgun: Warning! Sprite for sgun does not exist!"));
    age(p_blast, 14);
    ASSERT_TRUE(inWorld(p_blast));
    age(p_blast, 1);
    EXPECT_FALSE(inWorld(p_blast));
}

TEST(Sgun, IsUsedUpByTheFirstZombie) {
    startWithSprites();
    Sgun* p_blast = new Sgun(Position(10, 10), 3);
    Ammo* p_ammo = new Ammo("bulletPickup", Position(13, 8));
    EventCollision with_ammo(p_ammo, p_blast, Position(13, 8));
    p_blast->eventHandler(&with_ammo);
    EXPECT_EQ(countOfType("Zombie"), 0);

    Zombie* p_zombie = new Zombie;
    EventCollision with_zombie(p_zombie, p_blast, Position(13, 8));
    p_blast->eventHandler(&with_zombie);
    // The count is the hit zombie, still present until the update, plus two newcomers made by the
    // contact. The update then leaves 2.
    EXPECT_EQ(countOfType("Zombie"), 3);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_blast));
    EXPECT_FALSE(inWorld(p_zombie));
    EXPECT_TRUE(inWorld(p_ammo));
    EXPECT_EQ(countOfType("Zombie"), 2);
}

TEST(Sgun, SparesZombiesThatComeAfterTheFirst) {
    startWithSprites();
    Sgun* p_blast = new Sgun(Position(10, 10), 3);
    Zombie* p_first = new Zombie;
    Zombie* p_second = new Zombie;
    EventCollision with_first(p_first, p_blast, Position(13, 8));
    p_blast->eventHandler(&with_first);
    EventCollision with_second(p_second, p_blast, Position(13, 8));
    // The blast is already spent but still in the world, so a second contact can reach it. It must
    // neither kill nor add newcomers: 2 zombies plus 2 newcomers less the first leaves 3.
    p_blast->eventHandler(&with_second);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_first));
    EXPECT_TRUE(inWorld(p_second));
    EXPECT_EQ(countOfType("Zombie"), 3);
}
