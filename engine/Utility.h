#pragma once

#include "Box.h"
#include "Position.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

// The current local time as "hh:mm:ss", in a static buffer that every call overwrites.
char* ugetTimeString();

std::string intToString(int number);

// A value from 0 to bound - 1; bound must be positive.
int randomStart(int bound);

// Outside text (a file name, an environment variable) as it may be shown on a terminal: every
// control character (C0, DEL, C1 written in UTF-8) and every byte 0x80 to 0x9F that is not part
// of valid UTF-8 becomes '?', so that no such text can move the cursor or change the terminal's
// modes. Everything else, valid UTF-8 included, stays as it is.
std::string printableText(const std::string& text);

// At most limit bytes of the regular file at the path, and its permission bits when p_mode is
// given. Opened without blocking, so that a FIFO or a device put in a file's place is refused
// at once rather than holding the game up. -1 with errno set when it cannot be read: EISDIR for
// a folder, EINVAL for anything else that is not a regular file.
int readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                    mode_t* p_mode = nullptr);

// Puts the bytes at the path whole: written to a temporary file beside it, synced, then renamed
// over it, so that the name always holds the old file or the new one. -1 with errno set, and no
// temporary file left, when it cannot.
int replaceFile(const std::string& path, const std::string& bytes, mode_t mode);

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
