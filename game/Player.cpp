/*
 * Turns keys, steps and collisions into the player's actions. Keys pick a weapon, turn, move or
 * buy a barrier; steps run the fire countdown and the score; collisions gather pickups. A turn
 * ends in fire(), which dispatches on currentWeapon, and each gun checks readyToFire() before it
 * creates its shot and calls spendRound(). The player holds the ammunition counts and reports
 * changes to the views by event, so the two must change together. The position is likewise held in
 * the object, in currentPosition and in p_player_pos.
 */
#include "Player.h"

#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
#include "engine/EventStep.h"
#include "engine/EventView.h"
#include "engine/LogManager.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Barrier.h"
#include "game/Bullet.h"
#include "game/Direction.h"
#include "game/Flamethrower.h"
#include "game/Gameover.h"
#include "game/Globals.h"
#include "game/Keys.h"
#include "game/Sgun.h"
#include "game/ZombieSmart.h"
#include "game/game.h"

#include <climits>

namespace {

// Each label serves both as the ammo view's caption and as the tag of the events that report a
// changed count, so the two uses must keep the same text.
const std::string BASIC_AMMO = "Basic Ammo";
const std::string SHOTGUN_AMMO = "Shotgun Ammo";
const std::string FLAME_AMMO = "Flamethrower Ammo";

const int BASIC_GUN = 0;
const int SHOTGUN = 1;
const int FLAMETHROWER = 2;

const int BARRIER_PRICE = 15;

// Where a barrier goes beside the player, by facing: up, down, left, right.
const Offset BARRIER_OFFSETS[] = {{1, -1}, {1, 3}, {-1, 1}, {3, 1}};

// The value is a change, not a total: callers pass 1 for a score point, -1 for a shot and 20 for a
// pickup of basic rounds.
void sendView(const std::string& tag, int value) {
    EventView view(tag, value, true);
    WorldManager::getInstance().onEvent(&view);
}

// A corner and an extent along one axis that keep the box off the boundary's edges, in
// 64 bits since the extent comes from a sprite file.
bool insideBoundary(long long corner, long long extent, long long limit) {
    // Both edges are excluded: an extent of 3 within a limit of 80 allows corners 1 to 76. The
    // INT_MAX test keeps the later cast back to int lossless.
    return corner > 0 && corner + extent < limit && corner <= INT_MAX;
}

} // namespace

Player::Player() {
    // One missing picture is enough to leave the player without a starting sprite, though face()
    // can still show those that were found.
    const std::string missing =
        lookUpFourSprites("player", p_spriteUp, p_spriteDown, p_spriteLeft, p_spriteRight);
    if (missing.empty()) {
        setSprite(p_spriteUp);
        setSpriteSlowdown(3);
    } else {
        LogManager::getInstance().writeLog("Player::Player() Warning! Sprite '%s' not found",
                                           missing.c_str());
    }

    registerInterest(KEYBOARD_EVENT);
    registerInterest(STEP_EVENT);
    registerInterest(COLLISION_EVENT);
    setType(std::string(PLAYER_TYPE));

    currentPosition = Position(5, 5);
    setPosition(currentPosition);
    p_player_pos = currentPosition;

    scoreStepCount = 0;
    isAlive = true;
    gaveUp = false;
    fireSlowdown = 5;
    // The countdown starts full, so the first shot has to wait for five step events.
    fireCountdown = 5;
    basicAmmoCount = 100;
    flameAmmoCount = 10;
    shotgunAmmoCount = 30;
    directionFacing = FACING_UP;
    currentWeapon = BASIC_GUN;

    p_ammoView = new ViewObject;
    p_ammoView->setLocation(BOTTOM_CENTER);
    p_ammoView->setViewString(BASIC_AMMO);
    p_ammoView->setValue(basicAmmoCount);
    p_ammoView->setColor(3);
}

Player::~Player() {}

int Player::eventHandler(Event* p_e) {
    // Once 'q' has cleared isAlive, further events are ignored, so a second 'q' cannot create
    // another Gameover.
    if (!isAlive)
        return 0;
    if (p_e->isKind(KEYBOARD_EVENT)) {
        kbd(static_cast<EventKeyboard*>(p_e));
        return 1;
    }
    if (p_e->isKind(STEP_EVENT)) {
        step();
        return 1;
    }
    if (p_e->isKind(COLLISION_EVENT)) {
        hit(static_cast<EventCollision*>(p_e));
        return 1;
    }
    return 0;
}

void Player::kbd(EventKeyboard* p_keyboard_event) {
    switch (p_keyboard_event->getKey()) {
    case ' ':
        makeBarrier();
        break;
    case '1':
        chooseWeapon(BASIC_GUN, BASIC_AMMO, basicAmmoCount, 5);
        break;
    case '2':
        chooseWeapon(SHOTGUN, SHOTGUN_AMMO, shotgunAmmoCount, 15);
        break;
    case '3':
        chooseWeapon(FLAMETHROWER, FLAME_AMMO, flameAmmoCount, 2);
        break;
    case 'w':
        face(FACING_UP, p_spriteUp);
        break;
    case 's':
        face(FACING_DOWN, p_spriteDown);
        break;
    case 'a':
        face(FACING_LEFT, p_spriteLeft);
        break;
    case 'd':
        face(FACING_RIGHT, p_spriteRight);
        break;
    case 'q':
        gaveUp = true;
        setIsAlive(false);
        new Gameover;
        break;
    case ARROW_UP:
        move(0, -1);
        break;
    case ARROW_DOWN:
        move(0, 1);
        break;
    case ARROW_LEFT:
        move(-1, 0);
        break;
    case ARROW_RIGHT:
        move(1, 0);
        break;
    default:
        break;
    }
}

// Choosing a weapon restarts the countdown, even for the one already held: '2' means 15 steps
// before the shotgun can fire. The view is set to the full count, which replaces whatever it
// showed for the previous weapon.
void Player::chooseWeapon(int weapon, const std::string& label, int ammo_count, int slowdown) {
    currentWeapon = weapon;
    p_ammoView->setViewString(label);
    p_ammoView->setValue(ammo_count);
    fireSlowdown = slowdown;
    fireCountdown = slowdown;
}

void Player::face(int facing, Sprite* p_facing_sprite) {
    directionFacing = facing;
    // Without the picture for this facing the player keeps the one it shows; the turn and
    // the shot still happen.
    if (p_facing_sprite != nullptr)
        setSprite(p_facing_sprite);
    // Turning is the only trigger, so pressing the key of the current facing again simply fires
    // another shot if the gun is ready.
    fire();
}

void Player::step() {
    fireCountdown--;
    if (fireCountdown < 0)
        fireCountdown = 0;
    // The count climbs from 0 to 33 over 33 steps and the next one scores, which gives one point
    // every 34 steps.
    if (scoreStepCount > 32) {
        sendView("Score", 1);
        scoreStepCount = 0;
    } else {
        scoreStepCount++;
    }
}

void Player::move(int dx, int dy) {
    const Position at = getPosition();
    // Widening before the addition keeps a coordinate near the int limits from overflowing.
    const long long x = static_cast<long long>(at.getX()) + dx;
    const long long y = static_cast<long long>(at.getY()) + dy;
    const Box own_box = getBox();
    const Box boundary = WorldManager::getInstance().getBoundary();
    if (!insideBoundary(y, own_box.getVertical(), boundary.getVertical()) ||
        !insideBoundary(x, own_box.getHorizontal(), boundary.getHorizontal())) {
        LogManager::getInstance().writeLog("hit boundary");
        return;
    }
    const Position candidate(static_cast<int>(x), static_cast<int>(y));
    p_player_pos = candidate;
    currentPosition = candidate;
    WorldManager::getInstance().moveObject(this, candidate);
}

void Player::fire() {
    switch (currentWeapon) {
    case BASIC_GUN:
        fireBasic();
        break;
    case SHOTGUN:
        fireShotgun();
        break;
    case FLAMETHROWER:
        fireFlame();
        break;
    default:
        break;
    }
}

// Call it only after readyToFire() has passed for the same count, which keeps the count from
// dropping below zero. The count is taken by reference so that the three guns can share this.
void Player::spendRound(int& ammo_count, const std::string& tag) {
    fireCountdown = fireSlowdown;
    ammo_count--;
    sendView(tag, -1);
}

void Player::fireBasic() {
    if (!readyToFire(basicAmmoCount))
        return;
    new Bullet(currentPosition, directionFacing);
    spendRound(basicAmmoCount, BASIC_AMMO);
}

void Player::fireShotgun() {
    if (!readyToFire(shotgunAmmoCount))
        return;
    new Sgun(currentPosition, directionFacing);
    spendRound(shotgunAmmoCount, SHOTGUN_AMMO);
}

void Player::fireFlame() {
    if (!readyToFire(flameAmmoCount))
        return;
    new Flamethrower(currentPosition, directionFacing);
    spendRound(flameAmmoCount, FLAME_AMMO);
}

// Takes the rounds of a pickup; false when the object is no pickup.
bool Player::collect(Object* p_o) {
    // A pickup counts for its own gun whichever is in hand; chooseWeapon() later shows the stored
    // total.
    const std::string& kind = p_o->getType();
    if (kind == BULLET_PICKUP) {
        basicAmmoCount += 20;
        sendView(BASIC_AMMO, 20);
    } else if (kind == SHOTGUN_PICKUP) {
        shotgunAmmoCount += 10;
        sendView(SHOTGUN_AMMO, 10);
    } else if (kind == FLAMETHROWER_PICKUP) {
        flameAmmoCount += 30;
        sendView(FLAME_AMMO, 30);
    } else {
        return false;
    }
    WorldManager::getInstance().markForDelete(p_o);
    return true;
}

void Player::hit(EventCollision* p_collision_event) {
    // The pickup may be either party of the collision, so the second object is tried only when the
    // first is none.
    if (!collect(p_collision_event->getObject1()))
        collect(p_collision_event->getObject2());
}

void Player::makeBarrier() {
    // The score view itself is the purse: a score of 20 buys a barrier and leaves 5, while 14 buys
    // nothing.
    ViewObject* const p_score = findScoreCounter();
    // Without a score counter there is nothing to pay with.
    if (p_score == nullptr || p_score->getValue() < BARRIER_PRICE)
        return;
    p_score->setValue(p_score->getValue() - BARRIER_PRICE);
    // Facing down from (5, 5) uses row 1, {1, 3}, and puts the barrier at (6, 8).
    new Barrier(shiftedBy(currentPosition, BARRIER_OFFSETS[facingRow(directionFacing)]));
    new ZombieSmart;
}
