/*
 * Checks the player's answers to keys, steps and contacts: turning, firing, walking, collecting
 * ammunition, buying barriers and giving up. Most tests press a key, let steps pass, and then read
 * the result from the player, from the objects it made and from the counters on the screen. Firing
 * depends on a countdown that runs with the steps, so a test that expects a shot first lets enough
 * of them pass: 5 for the basic gun, 15 for the shotgun, 2 for the flamethrower. The player also
 * keeps the global p_player_pos equal to its own position, and the walking tests check both.
 */
#include "GameTest.h"

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Globals.h"
#include "game/Keys.h"
#include "game/Player.h"
#include "game/ZombieSmart.h"
#include "game/game.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <string>

using namespace gametest;

namespace {

Position where(const Object* p_o) { return p_o->getPosition(); }

void expectAt(const Object* p_o, int x, int y) {
    EXPECT_EQ(p_o->getPosition().getX(), x);
    EXPECT_EQ(p_o->getPosition().getY(), y);
}

} // namespace

TEST(Player, StartsAtFiveFiveFacingUpWithTheBasicGun) {
    startWithSprites();
    // The shared position reads 0,0 until a Player is built, and 5,5 straight after.
    EXPECT_EQ(p_player_pos.getX(), 0);
    EXPECT_EQ(p_player_pos.getY(), 0);
    Player* p_player = new Player;
    EXPECT_EQ(p_player->getType(), "Player");
    expectAt(p_player, 5, 5);
    EXPECT_EQ(p_player_pos.getX(), 5);
    EXPECT_EQ(p_player_pos.getY(), 5);
    EXPECT_EQ(p_player->getDirectionFacing(), 0);
    EXPECT_EQ(spriteLabel(p_player), "playerUp");
    EXPECT_EQ(p_player->getSpriteSlowdown(), 3);
    EXPECT_EQ(p_player->getSolidness(), BLOCKING);
    EXPECT_EQ(p_player->getBasicAmmoCount(), 100);

    // One view object serves all three weapons: the pointer is fetched once, and its label and
    // value change as keys 2, 3 and 1 are pressed.
    const ViewObject* p_ammo = counter("Basic Ammo");
    ASSERT_NE(p_ammo, nullptr);
    EXPECT_EQ(p_ammo->getValue(), 100);
    EXPECT_EQ(p_ammo->getColor(), 3);
    expectAt(p_ammo, 40, 23);

    // The other weapons' counts show when they are chosen.
    press('2');
    EXPECT_EQ(p_ammo->getViewString(), "Shotgun Ammo");
    EXPECT_EQ(p_ammo->getValue(), 30);
    press('3');
    EXPECT_EQ(p_ammo->getViewString(), "Flamethrower Ammo");
    EXPECT_EQ(p_ammo->getValue(), 10);
    press('1');
    EXPECT_EQ(p_ammo->getViewString(), "Basic Ammo");
    EXPECT_EQ(p_ammo->getValue(), 100);
}

TEST(Player, FacingKeysTurnAndFire) {
    startWithSprites();
    Player* p_player = new Player;
    struct Case {
        const char* name;
        int key;
        int facing;
        const char* sprite;
        int x;
        int y;
        float xVelocity;
        float yVelocity;
    };
    // From the player's 5,5 a bullet starts three cells out in the direction faced and one cell
    // along the other axis: w gives 5 + 1, 5 - 3 = 6,2 and d gives 5 + 3, 5 + 1 = 8,6.
    const Case cases[] = {
        {"w", 'w', 0, "playerUp", 6, 2, 0.0f, -2.0f},
        {"s", 's', 1, "playerDown", 6, 8, 0.0f, 2.0f},
        {"a", 'a', 2, "playerLeft", 2, 6, -2.0f, 0.0f},
        {"d", 'd', 3, "playerRight", 8, 6, 2.0f, 0.0f},
    };
    int shots = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These steps run the basic gun's countdown out; without them the keys after the first
        // would not fire.
        steps(5);
        press(c.key);
        shots++;
        EXPECT_EQ(p_player->getDirectionFacing(), c.facing);
        EXPECT_EQ(spriteLabel(p_player), c.sprite);
        ASSERT_EQ(countOfType("Bullet"), shots);
        const Object* p_bullet = lastOfType("Bullet");
        expectAt(p_bullet, c.x, c.y);
        EXPECT_EQ(p_bullet->getXVelocity(), c.xVelocity);
        EXPECT_EQ(p_bullet->getYVelocity(), c.yVelocity);
        EXPECT_EQ(counter("Basic Ammo")->getValue(), 100 - shots);
        EXPECT_EQ(p_player->getBasicAmmoCount(), 100 - shots);
    }
}

TEST(Player, BlastAndFlameArePlacedInFront) {
    startWithSprites();
    Player* p_player = new Player;
    // The move is relative and ends at 10,10, so the blast to the right lies at +3,-2 from the
    // player and the flame below it at +0,+3.
    p_player->move(5, 5);
    press('2');
    steps(15);
    press('d');
    ASSERT_NE(lastOfType("Sgun"), nullptr);
    expectAt(lastOfType("Sgun"), 13, 8);
    EXPECT_EQ(counter("Shotgun Ammo")->getValue(), 29);

    press('3');
    steps(2);
    press('s');
    // Flames carry the plain type name Object, so this count holds only while nothing else in the
    // world has that type.
    const std::vector<Object*> flames = objectsOfType("Object");
    ASSERT_EQ(flames.size(), 1u);
    expectAt(flames[0], 10, 13);
    EXPECT_EQ(counter("Flamethrower Ammo")->getValue(), 9);
}

TEST(Player, FireRateFollowsTheWeaponInHand) {
    startWithSprites();
    new Player;
    // The countdown starts full: the first shot waits five steps.
    steps(4);
    press('w');
    EXPECT_EQ(countOfType("Bullet"), 0);
    steps(1);
    press('w');
    EXPECT_EQ(countOfType("Bullet"), 1);

    // Choosing the shotgun restarts the countdown at its own 15.
    press('2');
    press('w');
    steps(14);
    press('w');
    EXPECT_EQ(countOfType("Sgun"), 0);
    steps(1);
    press('w');
    EXPECT_EQ(countOfType("Sgun"), 1);

    // Choosing a weapon restarts the countdown even when it is the one in hand.
    press('1');
    steps(4);
    press('w');
    EXPECT_EQ(countOfType("Bullet"), 1);
    steps(1);
    // Since the countdown began, 4 + 1 = 5 steps have passed and the gun would fire now. Only the
    // restart by this key keeps the count at 1.
    press('1');
    press('w');
    EXPECT_EQ(countOfType("Bullet"), 1);
    steps(5);
    press('w');
    EXPECT_EQ(countOfType("Bullet"), 2);

    // The flamethrower is ready again two steps after a shot.
    press('3');
    steps(2);
    press('w');
    steps(1);
    press('w');
    steps(1);
    press('w');
    // The presses came at steps 2, 3 and 4; the one at step 3 is too early, which leaves two
    // flames.
    EXPECT_EQ(countOfType("Object"), 2);
}

TEST(Player, AnEmptyGunTurnsWithoutFiring) {
    startWithSprites();
    Player* p_player = new Player;
    for (int i = 0; i < 100; i++) {
        steps(5);
        press('w');
    }
    ASSERT_EQ(p_player->getBasicAmmoCount(), 0);
    ASSERT_EQ(countOfType("Bullet"), 100);
    // The countdown has run out again, so the missing shot comes from the empty gun and not from
    // the fire rate.
    steps(5);
    press('a');
    EXPECT_EQ(p_player->getDirectionFacing(), 2);
    EXPECT_EQ(spriteLabel(p_player), "playerLeft");
    EXPECT_EQ(countOfType("Bullet"), 100);
    EXPECT_EQ(counter("Basic Ammo")->getValue(), 0);
}

TEST(Player, WithoutAFacingPictureKeepsItsPictureAndStillFires) {
    startWithSprites();
    ResourceManager::getInstance().unloadSprite("playerRight");
    Player* p_player = new Player;
    EXPECT_TRUE(logged("Player::Player() Warning! Sprite 'playerRight' not found"));
    // One missing picture leaves the new player with none, even though the one for facing up is
    // loaded.
    EXPECT_EQ(p_player->getSprite(), nullptr);
    EXPECT_EQ(p_player->getSpriteSlowdown(), 1);
    // No step has passed yet, so this key sets the picture without firing: turning does not wait
    // for the countdown. The single bullet counted below is therefore the one fired with d.
    press('w');
    EXPECT_EQ(spriteLabel(p_player), "playerUp");
    steps(5);
    press('d');
    EXPECT_EQ(p_player->getDirectionFacing(), 3);
    EXPECT_EQ(spriteLabel(p_player), "playerUp");
    ASSERT_EQ(countOfType("Bullet"), 1);
    EXPECT_EQ(lastOfType("Bullet")->getXVelocity(), 2.0f);
}

TEST(Player, ArrowKeysMoveOneCell) {
    startWithSprites();
    Player* p_player = new Player;
    p_player->move(5, 5);
    struct Case {
        const char* name;
        const char* bytes;
        int x;
        int y;
    };
    // Typed into the terminal, so the game's key codes meet the input manager's.
    const Case cases[] = {
        {"up", "\x1bOA", 10, 9},
        {"down", "\x1bOB", 10, 10},
        {"left", "\x1bOD", 9, 10},
        {"right", "\x1bOC", 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::type(c.bytes);
        // Reading the input delivers the key to the player at once, so the new position shows
        // without a pass of the game.
        InputManager::getInstance().getInput();
        expectAt(p_player, c.x, c.y);
        EXPECT_EQ(p_player_pos.getX(), c.x);
        EXPECT_EQ(p_player_pos.getY(), c.y);
    }
}

TEST(Player, StaysOffTheEdgesOfTheBoundary) {
    startWithSprites();
    Player* p_player = new Player;
    ASSERT_EQ(p_player->getBox().getHorizontal(), 3);
    ASSERT_EQ(p_player->getBox().getVertical(), 3);
    struct Case {
        const char* name;
        int key;
        int x;
        int y;
    };
    // 3 by 3 on 80 by 24: columns 1 to 76, rows 1 to 20.
    const Case cases[] = {
        {"right", ARROW_RIGHT, 76, 5},
        {"down", ARROW_DOWN, 76, 20},
        {"left", ARROW_LEFT, 1, 20},
        {"up", ARROW_UP, 1, 1},
    };
    // One player goes through all the cases, so each starts where the last one ended: down keeps
    // column 76, and left then keeps row 20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases have logged the same text, so only a growing count shows that this edge
        // was hit.
        const int before = logLines("hit boundary");
        // The longest walk is from column 76 to column 1, 75 presses, so 100 reach every edge and
        // push against it.
        for (int i = 0; i < 100; i++)
            press(c.key);
        expectAt(p_player, c.x, c.y);
        EXPECT_EQ(p_player_pos.getX(), c.x);
        EXPECT_EQ(p_player_pos.getY(), c.y);
        EXPECT_GT(logLines("hit boundary"), before);
    }
}

TEST(Player, OtherKeysDoNothing) {
    startWithSprites();
    Player* p_player = new Player;
    // The gun is ready, so a key wrongly taken for a firing key would leave a bullet.
    steps(5);
    const int keys[] = {'W', 'S', 'A', 'D', 'Q', 'x', '4', '0', 27, 10};
    for (int key : keys) {
        SCOPED_TRACE(key);
        press(key);
        expectAt(p_player, 5, 5);
        EXPECT_EQ(p_player->getDirectionFacing(), 0);
        EXPECT_EQ(countOfType("Bullet"), 0);
        EXPECT_EQ(countOfType("Gameover"), 0);
        EXPECT_EQ(counter("Basic Ammo")->getValue(), 100);
    }
}

TEST(Player, EarnsAPointEvery34Steps) {
    startWithSprites();
    drawHUD();
    new Player;
    steps(33);
    EXPECT_EQ(counter("Score")->getValue(), 0);
    steps(1);
    EXPECT_EQ(counter("Score")->getValue(), 1);
    steps(33);
    EXPECT_EQ(counter("Score")->getValue(), 1);
    steps(1);
    EXPECT_EQ(counter("Score")->getValue(), 2);
}

TEST(Player, QGivesUpAndThenIgnoresEverything) {
    startWithSprites();
    drawHUD();
    Player* p_player = new Player;
    press('q');
    EXPECT_EQ(countOfType("Gameover"), 1);
    press('q');
    EXPECT_EQ(countOfType("Gameover"), 1);
    // A player still in the game would earn two points in this time, at steps 34 and 68, and could
    // fire again. The 100 steps also stay below the 151 after which the Gameover ends the game.
    steps(100);
    press(ARROW_RIGHT);
    press('d');
    expectAt(p_player, 5, 5);
    EXPECT_EQ(p_player->getDirectionFacing(), 0);
    EXPECT_EQ(countOfType("Bullet"), 0);
    EXPECT_EQ(counter("Score")->getValue(), 0);
}

TEST(Player, CollectsPickupsByWalkingOverThem) {
    startWithSprites();
    Player* p_player = new Player;
    struct Case {
        const char* kind;
        int weaponKey;
        const char* label;
        int count;
    };
    // The counts are the starting ones plus the pickup: 100 + 20, 30 + 10 and 10 + 30.
    const Case cases[] = {
        {"bulletPickup", '1', "Basic Ammo", 120},
        {"shotgunPickup", '2', "Shotgun Ammo", 40},
        {"flamethrowerPickup", '3', "Flamethrower Ammo", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        press('1');
        // This is 120 from the second case on, because the same player carries its ammunition
        // through all of them.
        const int shown = counter("Basic Ammo")->getValue();
        const Position at = where(p_player);
        Ammo* p_ammo = new Ammo(c.kind, Position(at.getX() + 3, at.getY() + 1));
        // Contacts are found at the move after the one that brings the two together.
        press(ARROW_RIGHT);
        WorldManager::getInstance().update();
        ASSERT_TRUE(inWorld(p_ammo));
        press(ARROW_RIGHT);
        WorldManager::getInstance().update();
        EXPECT_FALSE(inWorld(p_ammo));
        // Only the weapon in hand shows its count at once; another shows it when chosen.
        const bool in_hand = std::string(c.label) == "Basic Ammo";
        EXPECT_EQ(counter("Basic Ammo")->getValue(), in_hand ? c.count : shown);
        press(c.weaponKey);
        EXPECT_EQ(counter(c.label)->getValue(), c.count);
    }
}

TEST(Player, PicksUpAPickupThatComesFirstInTheContact) {
    startWithSprites();
    Player* p_player = new Player;
    Ammo* p_ammo = new Ammo("shotgunPickup", Position(30, 10));
    // Built by hand and given straight to the handler, the event has the pickup as its first
    // object and the player as its second.
    EventCollision collision(p_ammo, p_player, Position(5, 5));
    EXPECT_EQ(p_player->eventHandler(&collision), 1);
    WorldManager::getInstance().update();
    EXPECT_FALSE(inWorld(p_ammo));
    press('2');
    EXPECT_EQ(counter("Shotgun Ammo")->getValue(), 40);
}

TEST(Player, ABarrierCostsFifteenPointsAndBringsASmartZombie) {
    startWithSprites();
    drawHUD();
    new Player;
    ViewObject* p_score = counter("Score");
    p_score->setValue(14);
    press(' ');
    EXPECT_EQ(p_score->getValue(), 14);
    EXPECT_EQ(countOfType("barrier"), 0);
    EXPECT_EQ(countOfType("Zombie"), 0);

    p_score->setValue(15);
    press(' ');
    EXPECT_EQ(p_score->getValue(), 0);
    EXPECT_EQ(countOfType("barrier"), 1);
    ASSERT_EQ(countOfType("Zombie"), 1);
    // A smart zombie has the same type name as a plain one, so only the cast tells them apart.
    EXPECT_NE(dynamic_cast<ZombieSmart*>(lastOfType("Zombie")), nullptr);
}

TEST(Player, PutsItsBarrierBesideItByFacing) {
    startWithSprites();
    drawHUD();
    Player* p_player = new Player;
    p_player->move(15, 5);
    struct Case {
        const char* name;
        int key;
        int x;
        int y;
    };
    // The player stands at 20,10 after the move, so the barrier lies at +3,+1 to the right, +1,-1
    // above, +1,+3 below and -1,+1 to the left.
    const Case cases[] = {
        {"right", 'd', 23, 11},
        {"up", 'w', 21, 9},
        {"down", 's', 21, 13},
        {"left", 'a', 19, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each barrier spends all 15 points, so every case needs them put back.
        counter("Score")->setValue(15);
        press(c.key);
        press(' ');
        ASSERT_NE(lastOfType("barrier"), nullptr);
        expectAt(lastOfType("barrier"), c.x, c.y);
    }
}

TEST(Player, WithoutAScoreCounterBuysNothing) {
    startWithSprites();
    new Player;
    press(' ');
    EXPECT_EQ(countOfType("barrier"), 0);
    EXPECT_EQ(countOfType("Zombie"), 0);
}
