/*
 * Measures elapsed time from a stored wall-clock reading, which delta() replaces and the split
 * methods leave alone; setting the system clock back can make a result negative.
 */
#include "Clock.h"

namespace {

std::timespec now() {
    std::timespec time;
    clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

long long milliseconds(const std::timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

long long microseconds(const std::timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}

} // namespace

Clock::Clock() : previousTime(now()) {}

long long Clock::delta() {
    const std::timespec current = now();
    // Each reading is cut to whole milliseconds before subtracting, so 10.0009 s to 10.0011 s
    // gives 1, and successive deltas sum without drift.
    const long long elapsed = milliseconds(current) - milliseconds(previousTime);
    previousTime = current;
    return elapsed;
}

long long Clock::split() const { return milliseconds(now()) - milliseconds(previousTime); }

long long Clock::splitMicroseconds() const {
    return microseconds(now()) - microseconds(previousTime);
}
