/*
 * Launches a shot from the table row picked by facing, lets WorldManager move it by the velocity
 * set here, and ends it on an out event or through destroyWithZombie().
 */
#include "Bullet.h"

#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Direction.h"
#include "game/Zombie.h"

namespace {

struct Launch {
    const char* label;
    Offset offset;
    float xVelocity;
    float yVelocity;
};

// By facing: up, down, left, right.
const Launch LAUNCHES[] = {
    {"bulletUp", {1, -3}, 0.0f, -2.0f},
    {"bulletDown", {1, 3}, 0.0f, 2.0f},
    {"bulletLeft", {-3, 1}, -2.0f, 0.0f},
    {"bulletRight", {3, 1}, 2.0f, 0.0f},
};

} // namespace

Bullet::Bullet(Position origin, int facing) : spent(false) {
    // facingRow() gives the index, so the rows must stay in its order. In each row offset and
    // velocity point the same way: up has -3 and -2, since screen rows are numbered downward.
    const Launch& launch = LAUNCHES[facingRow(facing)];
    Sprite* const p_bullet_sprite = ResourceManager::getInstance().getSprite(launch.label);
    if (p_bullet_sprite == nullptr) {
        LogManager::getInstance().writeLog(
            "Bullet::Bullet: Warning! Sprite for bullet does not exist!");
    } else {
        setSprite(p_bullet_sprite);
        setSpriteSlowdown(5);
    }
    setType("Bullet");
    if (launch.xVelocity != 0.0f)
        setXVelocity(launch.xVelocity);
    if (launch.yVelocity != 0.0f)
        setYVelocity(launch.yVelocity);
    setPosition(shiftedBy(origin, launch.offset));
}

Bullet::~Bullet() {}

int Bullet::eventHandler(Event* p_e) {
    if (p_e->isKind(OUT_EVENT)) {
        out();
        return 1;
    }
    if (p_e->isKind(COLLISION_EVENT)) {
        hit(static_cast<EventCollision*>(p_e));
        return 1;
    }
    return 0;
}

// moveObject() and its callers are still at work on the bullet when this handler returns, so it is
// marked, not deleted.
void Bullet::out() { WorldManager::getInstance().markForDelete(this); }

void Bullet::hit(EventCollision* p_collision_event) {
    // One move can deliver several contacts, and deletion waits for the next update(). Without the
    // flag, a bullet touching two zombies would be handled for both.
    if (!spent)
        spent = destroyWithZombie(p_collision_event);
}
