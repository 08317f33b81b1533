/*
 * Steers a zombie toward the player: when a move is due, moveSmart compares the two positions,
 * sets the heading, refreshes the picture to match and leaves the stride to Zombie::move.
 */
#include "ZombieSmart.h"

#include "engine/EventStep.h"
#include "game/Direction.h"
#include "game/Globals.h"

#include <cstdlib>

ZombieSmart::ZombieSmart() {
    setType(std::string(ZOMBIE_TYPE));
    moveSlowdown = 0;
    moveCountdown = 0;
}

ZombieSmart::~ZombieSmart() {}

int ZombieSmart::eventHandler(Event* p_e) {
    // Zombie::step is not virtual, so a step left to the base handler would walk straight on
    // without steering.
    if (p_e->isKind(STEP_EVENT)) {
        step();
        return 1;
    }
    return Zombie::eventHandler(p_e);
}

void ZombieSmart::step() {
    moveCountdown--;
    if (moveCountdown <= 0) {
        moveSmart();
        moveCountdown = moveSlowdown;
    }
}

void ZombieSmart::moveSmart() {
    const Position at = getPosition();
    const Position target = p_player_pos;
    const int left_or_right = at.getX() > target.getX() ? HEADING_LEFT : HEADING_RIGHT;
    const int up_or_down = at.getY() > target.getY() ? HEADING_UP : HEADING_DOWN;
    // Once level on one axis, only the other still closes the distance.
    if (at.getX() == target.getX())
        direction = up_or_down;
    else if (at.getY() == target.getY())
        direction = left_or_right;
    else if (random() % 100 + 1 > 50)
        direction = left_or_right;
    else
        direction = up_or_down;
    resetSprite();
    move();
}
