#pragma once

#include "engine/Object.h"
#include "engine/Position.h"

class EventCollision;
class Sprite;

// The flamethrower's flame: burns in front of the player for a fixed time and kills every
// zombie that walks into it.
class Flamethrower : public Object {
public:
    Flamethrower(Position origin, int facing);
    ~Flamethrower() override;
    int eventHandler(Event* p_e) override;

    void step();
    void hit(EventCollision* p_collision_event);

private:
    int timeToLive;
    Sprite* p_flameSprite;
};
