#pragma once

// A cell of the terminal: x the column, y the row, (0, 0) at the top left.
class Position {
public:
    Position(int init_x, int init_y) { setXY(init_x, init_y); }
    Position() { setXY(0, 0); }

    int getX() const { return x; }
    int getY() const { return y; }
    void setX(int new_x) { x = new_x; }
    void setY(int new_y) { y = new_y; }
    void setXY(int new_x, int new_y) {
        x = new_x;
        y = new_y;
    }

private:
    int x;
    int y;
};
