#pragma once

#include "engine/Object.h"
#include "engine/Position.h"

class EventCollision;

// The basic gun's shot: flies two cells a step until it leaves the field or meets a zombie.
class Bullet : public Object {
public:
    Bullet(Position origin, int facing);
    ~Bullet() override;
    int eventHandler(Event* p_e) override;

    void out();
    void hit(EventCollision* p_collision_event);

private:
    // Spent by its first zombie: it stays in the world until the next deletion pass, and must
    // not kill (and bring in newcomers) again meanwhile.
    bool spent;
};
