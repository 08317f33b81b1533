#pragma once

#include "engine/Object.h"
#include "engine/Position.h"

#include <string>
#include <utility>

// The pickup kinds, each also the pickup's type string and its sprite's label.
inline const std::string BULLET_PICKUP = "bulletPickup";
inline const std::string SHOTGUN_PICKUP = "shotgunPickup";
inline const std::string FLAMETHROWER_PICKUP = "flamethrowerPickup";

// Rounds a dying zombie leaves behind, for the player to walk over before they wear out.
class Ammo : public Object {
public:
    Ammo(std::string kind, Position where);
    ~Ammo() override;
    int eventHandler(Event* p_e) override;

    void step();
    void setTypea(std::string new_typea) { typea = std::move(new_typea); }
    std::string getTypea() const { return typea; }
    int getAmount() const { return amount; }

private:
    int lifetime;
    int amount;
    std::string typea;
    int stepCount;
};
