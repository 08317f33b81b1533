#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

// Only lower bounds are asserted: a sleep never ends early, but a busy machine can make it
// end late. Each stamp is cut to whole milliseconds, so a result may be one short.
TEST(Clock, SplitMeasuresWithoutResetting) {
    const Clock clock;
    sleepMs(20);
    const long long first = clock.split();
    EXPECT_GE(first, 19);
    sleepMs(20);
    EXPECT_GE(clock.split(), first + 19);
}

TEST(Clock, DeltaMeasuresAndResets) {
    Clock reset;
    const Clock untouched;
    sleepMs(40);
    EXPECT_GE(reset.delta(), 39);
    sleepMs(5);
    // The untouched clock is still ahead by the time before the reset.
    const long long since_reset = reset.split();
    const long long since_start = untouched.split();
    EXPECT_GE(since_start - since_reset, 38);
    sleepMs(20);
    EXPECT_GE(reset.delta(), 24);
}

TEST(Clock, SplitMicrosecondsMeasuresWhatSplitDoesFiner) {
    const Clock clock;
    sleepMs(20);
    const long long finer = clock.splitMicroseconds();
    const long long coarse = clock.split();
    EXPECT_GE(finer, 20000);
    // Each millisecond stamp may be cut by up to one.
    EXPECT_LE(finer / 1000, coarse + 1);
}
