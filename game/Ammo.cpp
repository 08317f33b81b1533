/*
 * Turns a kind string into a pickup with the sprite, type and round count of one table row, then
 * ages it on step events until wearOut() returns true.
 */
#include "Ammo.h"

#include "engine/EventStep.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/WearOut.h"

namespace {

struct Kind {
    const std::string& label;
    int amount;
    const char* missingLine;
};

const Kind BULLETS = {BULLET_PICKUP, 20,
                      "Ammo::Ammo: Warning! Sprite for bulletPickup does not exist!"};
const Kind SHELLS = {SHOTGUN_PICKUP, 10,
                     "Ammo::Ammo: Warning! Sprite for shotgunPickup does not exist!"};
const Kind FUEL = {FLAMETHROWER_PICKUP, 30,
                   "Ammo::Ammo: Warning! Sprite for flamethrowerPickup does not exist!"};

// A kind the game does not know is taken for basic rounds.
const Kind& kindFor(const std::string& kind) {
    if (kind == SHOTGUN_PICKUP)
        return SHELLS;
    if (kind == FLAMETHROWER_PICKUP)
        return FUEL;
    return BULLETS;
}

} // namespace

Ammo::Ammo(std::string kind, Position where)
    : lifetime(10), amount(0), typea(std::move(kind)), stepCount(0) {
    // Looked up from typea because kind has been moved from. An unknown kind keeps its own string
    // in typea but takes the bullet row's type, sprite and 20 rounds.
    const Kind& row = kindFor(typea);
    Sprite* const p_pickup_sprite = ResourceManager::getInstance().getSprite(row.label);
    if (p_pickup_sprite == nullptr) {
        // A missing sprite is only logged; the pickup still gets its amount, type and place.
        LogManager::getInstance().writeLog("%s", row.missingLine);
    } else {
        setSprite(p_pickup_sprite);
        setSpriteSlowdown(5);
    }
    amount = row.amount;
    setType(row.label);
    registerInterest(STEP_EVENT);
    setPosition(where);
    // moveObject() refuses a move only between two BLOCKING objects, so a pickup does not stop
    // whoever walks onto it.
    setSolidness(PASSABLE);
}

Ammo::~Ammo() {}

int Ammo::eventHandler(Event* p_e) {
    if (!p_e->isKind(STEP_EVENT))
        return 0;
    step();
    return 1;
}

void Ammo::step() {
    if (wearOut(lifetime, stepCount))
        WorldManager::getInstance().markForDelete(this);
}
