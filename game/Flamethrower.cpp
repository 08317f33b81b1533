/*
 * Places a flame beside the given origin and lets events drive it from then on. Step events run
 * its life down until it asks the world to delete it, while collision events are handed to the
 * zombie code.
 */
#include "Flamethrower.h"

#include "engine/EventCollision.h"
#include "engine/EventStep.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Direction.h"
#include "game/Zombie.h"

namespace {

// Where the flame burns beside the player, by facing: up, down, left, right.
const Offset FLAME_OFFSETS[] = {{0, -2}, {0, 3}, {-3, 0}, {3, 0}};

} // namespace

Flamethrower::Flamethrower(Position origin, int facing) {
    timeToLive = 120;
    p_flameSprite = ResourceManager::getInstance().getSprite("flame");
    if (p_flameSprite == nullptr) {
        LogManager::getInstance().writeLog("Warning! Spite 'flame' not found");
    } else {
        setSprite(p_flameSprite);
        setSpriteSlowdown(5);
    }
    // Facing down from (5, 5) picks row 1, {0, 3}, so the flame burns at (5, 8).
    setPosition(shiftedBy(origin, FLAME_OFFSETS[facingRow(facing)]));
    setSolidness(PASSABLE);
    registerInterest(COLLISION_EVENT);
    registerInterest(STEP_EVENT);
}

Flamethrower::~Flamethrower() {}

int Flamethrower::eventHandler(Event* p_e) {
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

void Flamethrower::step() {
    timeToLive--;
    // Starting from 120, the 120th step event brings the count to 0 and marks the flame.
    if (timeToLive <= 0)
        WorldManager::getInstance().markForDelete(this);
}

void Flamethrower::hit(EventCollision* p_collision_event) { replaceZombieIn(p_collision_event, 2); }
