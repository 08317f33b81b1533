#pragma once

#include <ctime>

// Times the passes of the game loop in milliseconds of the real-time clock.
class Clock {
public:
    Clock();

    long long delta();
    long long split() const;
    // The same as split(), in microseconds: a replay's pace is a fraction of a millisecond finer.
    long long splitMicroseconds() const;

private:
    std::timespec previousTime;
};
