/*
 * Checks how a sprite keeps its frames: the capacity given at construction limits addFrame,
 * getFrame answers an unused index with an empty frame, and frames go in and out by value. What
 * counts as empty is defined once, in expectEmpty.
 */
#include "engine/Sprite.h"

#include <gtest/gtest.h>

namespace {

void expectEmpty(const Frame& f) {
    EXPECT_EQ(f.getWidth(), 0);
    EXPECT_EQ(f.getHeight(), 0);
    EXPECT_EQ(f.getString(), "");
}

} // namespace

TEST(Sprite, StartsWhiteUnsizedAndUnlabelled) {
    const Sprite s(4);
    EXPECT_EQ(s.getColor(), 7);
    EXPECT_EQ(s.getWidth(), 0);
    EXPECT_EQ(s.getHeight(), 0);
    EXPECT_EQ(s.getFrameCount(), 0);
    EXPECT_EQ(s.getLabel(), "");
    expectEmpty(s.getFrame(0));
}

TEST(Sprite, AcceptsFramesUpToItsCapacity) {
    struct Case {
        const char* name;
        int capacity;
        int accepted;
    };
    const Case cases[] = {
        {"capacity 0", 0, 0},
        {"capacity 2", 2, 2},
        {"negative capacity holds nothing", -5, 0},
        {"most negative capacity", -2147483647 - 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s(c.capacity);
        for (int i = 0; i < c.accepted; i++)
            EXPECT_EQ(s.addFrame(Frame(1, 1, std::string(1, static_cast<char>('a' + i)))), 0);
        // The second refusal shows that a failed add leaves the sprite as full as before; neither
        // the count nor the letters read back below may show a trace of "z".
        EXPECT_EQ(s.addFrame(Frame(1, 1, "z")), -1);
        EXPECT_EQ(s.addFrame(Frame(1, 1, "z")), -1);
        EXPECT_EQ(s.getFrameCount(), c.accepted);
        for (int i = 0; i < c.accepted; i++)
            EXPECT_EQ(s.getFrame(i).getString(), std::string(1, static_cast<char>('a' + i)));
        expectEmpty(s.getFrame(c.accepted));
    }
}

TEST(Sprite, GetFrameOutOfRangeIsEmpty) {
    Sprite s(3);
    s.addFrame(Frame(3, 2, "abcdef"));
    s.addFrame(Frame(3, 2, "ghijkl"));
    // Index 2 is within the capacity of 3 but past the two frames stored, so the limit is the
    // count, not the capacity.
    for (int index : {-1, -2147483647 - 1, 2, 3, 2147483647}) {
        SCOPED_TRACE(index);
        expectEmpty(s.getFrame(index));
    }
    EXPECT_EQ(s.getFrame(1).getString(), "ghijkl");
}

TEST(Sprite, StoresAndHandsOutCopies) {
    Sprite s(2);
    Frame mine(3, 2, "abcdef");
    ASSERT_EQ(s.addFrame(mine), 0);
    // Changes the caller's frame after the add; the sprite must still hold "abcdef", 3 wide.
    mine.setFrame("zzzzzz");
    mine.setWidth(6);
    EXPECT_EQ(s.getFrame(0).getString(), "abcdef");
    EXPECT_EQ(s.getFrame(0).getWidth(), 3);

    Frame given = s.getFrame(0);
    given.setFrame("yyyyyy");
    given.setHeight(9);
    EXPECT_EQ(s.getFrame(0).getString(), "abcdef");
    EXPECT_EQ(s.getFrame(0).getHeight(), 2);
}
