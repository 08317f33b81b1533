#pragma once

#include "Position.h"

// A rectangle of cells: an object's collision box, the world's boundary or the view.
class Box {
public:
    Box() : horizontal(0), vertical(0) {}
    Box(Position init_corner, int init_horizontal, int init_vertical)
        : corner(init_corner), horizontal(init_horizontal), vertical(init_vertical) {}

    Position getCorner() const { return corner; }
    void setCorner(Position new_corner) { corner = new_corner; }
    int getHorizontal() const { return horizontal; }
    void setHorizontal(int new_horizontal) { horizontal = new_horizontal; }
    int getVertical() const { return vertical; }
    void setVertical(int new_vertical) { vertical = new_vertical; }

private:
    Position corner;
    int horizontal;
    int vertical;
};
