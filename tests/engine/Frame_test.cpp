/*
 * Checks that a frame holds its size and text, and that a copy stays independent of the original.
 */
#include "engine/Frame.h"

#include <gtest/gtest.h>

TEST(Frame, DefaultIsEmpty) {
    const Frame f;
    EXPECT_EQ(f.getWidth(), 0);
    EXPECT_EQ(f.getHeight(), 0);
    EXPECT_EQ(f.getString(), "");
}

TEST(Frame, KeepsItsRowsJoinedAndIsCopiedByValue) {
    // The text runs row by row: with width 3, "(o)" is row 0 and "---" is row 1.
    Frame f(3, 2, "(o)---");
    EXPECT_EQ(f.getWidth(), 3);
    EXPECT_EQ(f.getHeight(), 2);
    EXPECT_EQ(f.getString(), "(o)---");

    Frame copy = f;
    f.setWidth(5);
    f.setHeight(1);
    f.setFrame("abcde");
    EXPECT_EQ(f.getWidth(), 5);
    EXPECT_EQ(f.getHeight(), 1);
    EXPECT_EQ(f.getString(), "abcde");
    EXPECT_EQ(copy.getWidth(), 3);
    EXPECT_EQ(copy.getHeight(), 2);
    EXPECT_EQ(copy.getString(), "(o)---");

    copy = f;
    EXPECT_EQ(copy.getString(), "abcde");
    EXPECT_EQ(copy.getWidth(), 5);
}
