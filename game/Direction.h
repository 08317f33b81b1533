#pragma once

#include "engine/Position.h"

#include <string>

class Sprite;

// The way the player and its shots face: what the projectiles and the barrier are placed by.
enum Facing { FACING_UP = 0, FACING_DOWN = 1, FACING_LEFT = 2, FACING_RIGHT = 3 };

// The way a zombie walks, in an order of its own: an even heading is worth 10 points, an odd
// one 5.
enum Heading { HEADING_DOWN = 0, HEADING_LEFT = 1, HEADING_UP = 2, HEADING_RIGHT = 3 };

// A shift by whole cells, x to the right and y downwards.
struct Offset {
    int dx;
    int dy;
};

inline Position shiftedBy(Position origin, Offset offset) {
    return Position(origin.getX() + offset.dx, origin.getY() + offset.dy);
}

// The row of a four-row table by facing; the player only faces four ways, and anything else
// is taken for left.
inline int facingRow(int facing) {
    return facing >= FACING_UP && facing <= FACING_RIGHT ? facing : FACING_LEFT;
}

// The row of a four-row table by heading; anything else is taken for right.
inline int headingRow(int heading) {
    return heading >= HEADING_DOWN && heading <= HEADING_RIGHT ? heading : HEADING_RIGHT;
}

// Looks up the pictures of something that turns, labelled `stem` and "Up", "Down", "Left" or
// "Right". Returns the label of the first one missing, in that order, or "" if none is.
std::string lookUpFourSprites(const std::string& stem, Sprite*& p_up, Sprite*& p_down,
                              Sprite*& p_left, Sprite*& p_right);
