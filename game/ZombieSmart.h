#pragma once

#include "game/Zombie.h"

// A zombie that homes in on the player; one comes with every barrier bought.
class ZombieSmart : public Zombie {
public:
    ZombieSmart();
    ~ZombieSmart() override;
    int eventHandler(Event* p_e) override;

    void step();
    void moveSmart();
};
