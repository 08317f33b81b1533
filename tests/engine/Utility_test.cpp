/*
 * Checks the engine's free helper functions for box overlap, cell equality, number text, random
 * draws, the clock string and sleep length. Most tests walk a table of cases and name the current
 * row in a trace, so a failure tells which input caused it. The random tests share the
 * process-wide generator behind srandom and random, so they seed it before drawing. The clock test
 * depends on the real time and brackets the call between two readings.
 */
#include "engine/Utility.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

TEST(Utility, BoxIntersectBoxTable) {
    struct Case {
        const char* name;
        Box a;
        Box b;
        bool expected;
    };
    // A box covers its corner cell and stops before corner plus extent: width 5 from column 0
    // covers 0 to 4, so a box at column 5 only touches it while one at column 4 overlaps. A box
    // with no extent still meets a box that covers its corner, but two such boxes do not meet. In
    // the last row corner plus width exceeds INT_MAX, so the sum does not fit an int.
    const Case cases[] = {
        {"same 1x1 cell", Box(Position(3, 3), 1, 1), Box(Position(3, 3), 1, 1), true},
        {"neighbouring cells", Box(Position(3, 3), 1, 1), Box(Position(4, 3), 1, 1), false},
        {"edge to edge", Box(Position(0, 0), 5, 1), Box(Position(5, 0), 3, 1), false},
        {"share column 4", Box(Position(0, 0), 5, 1), Box(Position(4, 0), 3, 1), true},
        {"inside", Box(Position(2, 2), 3, 3), Box(Position(0, 0), 10, 10), true},
        {"outside inside", Box(Position(0, 0), 10, 10), Box(Position(2, 2), 3, 3), true},
        {"zero width meets width 1", Box(Position(5, 0), 0, 1), Box(Position(5, 0), 1, 1), true},
        {"two zero widths", Box(Position(5, 0), 0, 1), Box(Position(5, 0), 0, 1), false},
        {"zero height meets height 1", Box(Position(0, 5), 1, 0), Box(Position(0, 5), 1, 1), true},
        {"huge boxes do not overflow", Box(Position(2147483000, 0), 2147483647, 1),
         Box(Position(-5, 0), 10, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxIntersectBox(c.a, c.b), c.expected);
        // Swapping the arguments must not change the answer, which matters most for the rows where
        // one box has no extent or lies inside the other.
        EXPECT_EQ(boxIntersectBox(c.b, c.a), c.expected);
    }
}

TEST(Utility, PositionsIntersectOnlyAtTheSameCell) {
    EXPECT_TRUE(positionsIntersect(Position(3, 4), Position(3, 4)));
    // Both coordinates add up to 7 here, so only a comparison of x with x and y with y tells the
    // cells apart.
    EXPECT_FALSE(positionsIntersect(Position(3, 4), Position(4, 3)));
    EXPECT_FALSE(positionsIntersect(Position(3, 4), Position(3, 5)));
    EXPECT_FALSE(positionsIntersect(Position(3, 4), Position(2, 4)));
    EXPECT_TRUE(positionsIntersect(Position(-1, -1), Position(-1, -1)));
}

TEST(Utility, IntToStringWritesPlainDecimal) {
    struct Case {
        int number;
        std::string text;
    };
    // INT_MIN is the edge case: its magnitude, 2147483648, does not fit an int, so negating it
    // first would overflow.
    const Case cases[] = {
        {0, "0"},
        {-42, "-42"},
        {7, "7"},
        {1000000, "1000000"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(intToString(c.number), c.text);
    }
}

TEST(Utility, RandomStartStaysBelowItsBound) {
    struct Case {
        const char* name;
        int bound;
        // Inclusive, so a bound of 80 allows 0 to 79, and a highest of 0 forces each draw to be
        // exactly 0.
        int highest;
    };
    const Case cases[] = {
        {"one", 1, 0},
        {"two", 2, 1},
        {"screen width", 80, 79},
        {"largest", INT_MAX, INT_MAX - 1},
        // No values to choose from: 0 rather than a division by zero.
        {"zero", 0, 0},
        {"negative", -5, 0},
        {"most negative", INT_MIN, 0},
    };
    srandom(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 1000; i++) {
            const int drawn = randomStart(c.bound);
            ASSERT_GE(drawn, 0);
            ASSERT_LE(drawn, c.highest);
        }
    }
}

TEST(Utility, RandomStartDrawsOnceFromTheSeededGenerator) {
    const int bounds[] = {1, 2, 3, 80, 24, 1000, INT_MAX};
    srandom(2024);
    std::vector<int> drawn;
    for (int bound : bounds)
        drawn.push_back(randomStart(bound));
    // The same seed replays the same sequence, so the draws above must be finished before this
    // point.
    srandom(2024);
    for (size_t i = 0; i < drawn.size(); i++) {
        SCOPED_TRACE(bounds[i]);
        // Draw i must use up exactly one random() call, even for bound 1 where the result is 0
        // anyway; an extra or skipped call would shift the later values.
        EXPECT_EQ(drawn[i], static_cast<int>(random() % bounds[i]));
    }
}

TEST(Utility, TimeStringIsTheLocalTimeInOneSharedBuffer) {
    // The local time as strftime gives it, for comparison.
    const auto now = [] {
        const std::time_t t = std::time(nullptr);
        char text[16];
        std::strftime(text, sizeof(text), "%H:%M:%S", std::localtime(&t));
        return std::string(text);
    };
    const std::string before = now();
    char* const p_first = ugetTimeString();
    // Copied at once, because the next call writes over the same buffer.
    const std::string first = p_first;
    const std::string after = now();
    EXPECT_EQ(first.size(), 8u);
    // The second may tick over between the readings, so either neighbour is accepted.
    EXPECT_TRUE(first == before || first == after) << first;

    // Seven characters and the terminator fit where eight and a terminator stood; the next call
    // must replace them.
    std::strcpy(p_first, "garbage");
    char* const p_second = ugetTimeString();
    EXPECT_EQ(p_second, p_first);
    EXPECT_EQ(std::string(p_first).size(), 8u);
    EXPECT_NE(std::string(p_first), "garbage");
}

TEST(Utility, SleepTimeStaysWithinOneFrameWhateverTheSigns) {
    // The result is the time left held between 0 and the frame time, and a negative frame time
    // gives 0 however much time is left.
    const struct {
        long long timeLeft;
        long long frameTime;
        long long sleep;
    } cases[] = {
        {10, 33, 10},
        {0, 33, 0},
        {-5, 33, 0},
        // A clock stepped back an hour during the pass.
        {3600033, 33, 33},
        // A negative frame time with the clock stepped back once slept for 71 minutes.
        {3599995, -5, 0},
        {-5, -5, 0},
        {LLONG_MAX, LLONG_MIN, 0},
        {LLONG_MIN, LLONG_MAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeLeft) + " left of " + std::to_string(c.frameTime));
        EXPECT_EQ(sleepTime(c.timeLeft, c.frameTime), c.sleep);
    }
}
