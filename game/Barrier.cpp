/*
 * Stays where it is put, hands each collision to replaceZombieIn() and ages on step events; within
 * this class only step() marks it for deletion, so a contact does not use up its life here.
 */
#include "Barrier.h"

#include "engine/EventCollision.h"
#include "engine/EventStep.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/WearOut.h"
#include "game/Zombie.h"

Barrier::Barrier(Position where) : lifetime(30), stepCount(0) {
    Sprite* const p_barrier_sprite = ResourceManager::getInstance().getSprite("barrier");
    if (p_barrier_sprite == nullptr) {
        LogManager::getInstance().writeLog(
            "Barrier::Barrier() Warning! could not find sprite barrier");
    } else {
        setSprite(p_barrier_sprite);
        setSpriteSlowdown(5);
    }
    setType(std::string(BARRIER_TYPE));
    setSolidness(PASSABLE);
    setPosition(where);
    registerInterest(STEP_EVENT);
    registerInterest(COLLISION_EVENT);
}

Barrier::~Barrier() {}

int Barrier::eventHandler(Event* p_e) {
    if (p_e->isKind(STEP_EVENT)) {
        step();
        return 1;
    }
    if (p_e->isKind(COLLISION_EVENT)) {
        // The kind is tested first because static_cast checks nothing itself.
        hit(static_cast<EventCollision*>(p_e));
        return 1;
    }
    return 0;
}

void Barrier::step() {
    // Marked, not deleted: this runs inside the barrier's own handler, and the object must outlive
    // the call.
    if (wearOut(lifetime, stepCount))
        WorldManager::getInstance().markForDelete(this);
}

void Barrier::hit(EventCollision* p_collision_event) { replaceZombieIn(p_collision_event, 1); }
