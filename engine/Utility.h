#pragma once

#include "Box.h"
#include "Position.h"

#include <string>

// The current local time as "hh:mm:ss", in a static buffer that every call overwrites.
char* ugetTimeString();

std::string intToString(int number);

// A value from 0 to bound - 1; bound must be positive.
int randomStart(int bound);

// Milliseconds a pass sleeps: what is left of its frame, never less than nothing and never more
// than one frame, whatever a clock stepped back or a negative frame time make of the time left.
long long sleepTime(long long time_left, long long frame_time);

bool positionsIntersect(Position a, Position b);

// Inclusive overlap of two boxes; inline because every collision test and every draw asks it.
inline bool boxIntersectBox(Box a, Box b) {
    // 64-bit edges, so that boxes of any extent cannot overflow.
    const long long a_left = a.getCorner().getX();
    const long long a_right = a_left + a.getHorizontal() - 1;
    const long long a_top = a.getCorner().getY();
    const long long a_bottom = a_top + a.getVertical() - 1;
    const long long b_left = b.getCorner().getX();
    const long long b_right = b_left + b.getHorizontal() - 1;
    const long long b_top = b.getCorner().getY();
    const long long b_bottom = b_top + b.getVertical() - 1;

    const bool x_overlap =
        (b_left <= a_left && a_left <= b_right) || (a_left <= b_left && b_left <= a_right);
    const bool y_overlap =
        (b_top <= a_top && a_top <= b_bottom) || (a_top <= b_top && b_top <= a_bottom);
    return x_overlap && y_overlap;
}

// A world position relative to the corner of the world manager's view.
Position worldToView(Position world_pos);
