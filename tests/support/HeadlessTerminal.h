#pragma once

#include <string>
#include <termios.h>

// A pseudo-terminal of a fixed size that stands in for the player's terminal, so curses runs
// the same under ctest, in CI without a terminal, and under the sanitizers.
namespace headless {

// Opens the terminal and hands it to the graphics manager; call before any manager exists.
// Calling it again before then replaces the size.
void open(int columns, int rows);

// Gives the terminal a new size and tells curses as the terminal would, with SIGWINCH; curses
// fits its windows to it at its next read or refresh.
void resize(int columns, int rows);

// Bytes as a terminal would send them (keys, escape sequences, mouse reports); returns once
// curses can read them.
void type(const std::string& bytes);

// A code handed to curses' next read as if it had come from the terminal, such as no terminal
// sends.
void pushCode(int code);

// Closes the terminal's other end, as when the terminal emulator quits; returns once it is
// closed. Nothing can be typed afterwards.
void hangUp();

// Where a cell is read: the back buffer as drawn, before it is swapped, or the screen as curses
// last sent it to the terminal.
enum Layer { DRAWN, SENT };

// The size of a layer: curses cuts and grows both with the terminal.
int columnsOf(Layer layer);
int rowsOf(Layer layer);

// Whether curses is to clear and paint the whole terminal at its next refresh.
bool repaintPending();

// The character at a cell.
char charAt(int x, int y, Layer layer = DRAWN);

// The colour pair of a cell.
int colorAt(int x, int y, Layer layer = DRAWN);

// Whether a cell is bold.
bool boldAt(int x, int y, Layer layer = DRAWN);

// A whole row of the back buffer as text.
std::string rowText(int y);

// The terminal's modes (echo, line editing and the rest) as its driver holds them now.
termios modes();

// The log written so far in the test's working directory.
std::string logText();

} // namespace headless
