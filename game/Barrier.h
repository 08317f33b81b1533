#pragma once

#include "engine/Object.h"
#include "engine/Position.h"

#include <string>
#include <string_view>

class EventCollision;

inline constexpr std::string_view BARRIER_TYPE = "barrier";

// A wall the player buys with score: every zombie that touches it is removed and replaced,
// until it wears out.
class Barrier : public Object {
public:
    explicit Barrier(Position where);
    ~Barrier() override;
    int eventHandler(Event* p_e) override;

    void step();
    void hit(EventCollision* p_collision_event);

private:
    int lifetime;
    int stepCount;
};
