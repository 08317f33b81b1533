/*
 * Sets a blast down beside a given origin and ends it by whichever comes first: its step count
 * runs out, it leaves the world, or it touches a zombie. The constructor picks picture and offset
 * by facing and derives the step count from the picture; eventHandler then routes the events. The
 * endings only mark the object for deletion, so more events can reach it before it is gone.
 */
#include "Sgun.h"

#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "engine/WorldManager.h"
#include "game/Direction.h"
#include "game/Zombie.h"

#include <climits>

namespace {

struct Placement {
    const char* label;
    Offset offset;
};

// By facing: up, down, left, right.
const Placement PLACEMENTS[] = {
    {"sgunUp", {-3, -3}},
    {"sgunDown", {-3, 3}},
    {"sgunLeft", {-3, -2}},
    {"sgunRight", {3, -2}},
};

// A blast without a picture has no animation to time it; it lasts what three frames would.
const int LIFETIME_WITHOUT_SPRITE = 15;

} // namespace

Sgun::Sgun(Position origin, int facing) : spent(false) {
    const Placement& placement = PLACEMENTS[facingRow(facing)];
    Sprite* const p_sgun_sprite = ResourceManager::getInstance().getSprite(placement.label);
    if (p_sgun_sprite == nullptr) {
        LogManager::getInstance().writeLog("Sgun::Sgun: Warning! Sprite for sgun does not exist!");
        timeToLive = LIFETIME_WITHOUT_SPRITE;
    } else {
        setSprite(p_sgun_sprite);
        setSpriteSlowdown(5);
        // Widened before multiplying, so a huge frame count cannot overflow int; 4 frames at
        // slowdown 5 give 20 steps.
        const long long steps =
            static_cast<long long>(p_sgun_sprite->getFrameCount()) * getSpriteSlowdown();
        timeToLive = steps > INT_MAX ? INT_MAX : static_cast<int>(steps);
    }
    setType("Sgun");
    registerInterest(STEP_EVENT);
    setPosition(shiftedBy(origin, placement.offset));
}

Sgun::~Sgun() {}

int Sgun::eventHandler(Event* p_e) {
    if (p_e->isKind(OUT_EVENT)) {
        out();
        return 1;
    }
    if (p_e->isKind(COLLISION_EVENT)) {
        hit(static_cast<EventCollision*>(p_e));
        return 1;
    }
    if (p_e->isKind(STEP_EVENT)) {
        timeToLive--;
        if (timeToLive <= 0)
            WorldManager::getInstance().markForDelete(this);
        return 1;
    }
    return 0;
}

void Sgun::out() { WorldManager::getInstance().markForDelete(this); }

void Sgun::hit(EventCollision* p_collision_event) {
    // Several zombies can touch the blast before it is deleted; without this check each would
    // bring two newcomers. A contact without a zombie leaves it unspent.
    if (!spent)
        spent = destroyWithZombie(p_collision_event);
}
