#pragma once

#include "engine/Object.h"

class Sprite;

// The game-over picture, which ends the program a fixed number of steps after it appears.
class Gameover : public Object {
public:
    Gameover();
    ~Gameover() override;
    int eventHandler(Event* p_e) override;

private:
    Sprite* p_gameoverSprite;
    int timeToLive;
};
