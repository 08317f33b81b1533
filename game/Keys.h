#pragma once

// The arrow keys' codes as curses reports them with the keypad on; the game must not include
// curses, so they are named here once.
const int ARROW_DOWN = 258;
const int ARROW_UP = 259;
const int ARROW_LEFT = 260;
const int ARROW_RIGHT = 261;
