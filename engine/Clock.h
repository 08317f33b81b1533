#pragma once

#include <ctime>

// Times the passes of the game loop in milliseconds of the real-time clock.
class Clock {
public:
    Clock();

    long long delta();
    long long split() const;

private:
    std::timespec previousTime;
};
