#pragma once

#include "engine/Object.h"
#include "engine/Position.h"

class EventCollision;

// The shotgun's blast: stands in front of the player for one play of its animation, used up
// by the first zombie it meets.
class Sgun : public Object {
public:
    Sgun(Position origin, int facing);
    ~Sgun() override;
    int eventHandler(Event* p_e) override;

    void out();
    void hit(EventCollision* p_collision_event);

private:
    int timeToLive;
    // Spent by its first zombie, though it stays in the world until the next deletion pass.
    bool spent;
};
