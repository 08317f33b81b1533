#pragma once

#include <string>

// A pseudo-terminal of a fixed size that stands in for the player's terminal, so curses runs
// the same under ctest, in CI without a terminal, and under the sanitizers.
namespace headless {

// Opens the terminal and hands it to the graphics manager; call before any manager exists.
// Calling it again before then replaces the size.
void open(int columns, int rows);

// Bytes as a terminal would send them (keys, escape sequences, mouse reports); returns once
// curses can read them.
void type(const std::string& bytes);

// The character drawn at a cell of the back buffer, before the buffer is swapped.
char charAt(int x, int y);

// The colour pair of a cell of the back buffer.
int colorAt(int x, int y);

// Whether a cell of the back buffer is drawn in bold.
bool boldAt(int x, int y);

// A whole row of the back buffer as text.
std::string rowText(int y);

// The log written so far in the test's working directory.
std::string logText();

} // namespace headless
