/*
 * Pins Box as a plain holder of values: a default one has no size and sits at (0, 0), and the
 * constructor and setters keep negative or zero sizes as given, neither clamped nor refused.
 */
#include "engine/Box.h"

#include <gtest/gtest.h>

TEST(Box, DefaultIsEmptyAtTheOrigin) {
    const Box box;
    EXPECT_EQ(box.getCorner().getX(), 0);
    EXPECT_EQ(box.getCorner().getY(), 0);
    EXPECT_EQ(box.getHorizontal(), 0);
    EXPECT_EQ(box.getVertical(), 0);
}

TEST(Box, StoresAnyValuesUnchecked) {
    Box box(Position(-2, 5), -1, 0);
    EXPECT_EQ(box.getCorner().getX(), -2);
    EXPECT_EQ(box.getCorner().getY(), 5);
    EXPECT_EQ(box.getHorizontal(), -1);
    EXPECT_EQ(box.getVertical(), 0);

    box.setCorner(Position(7, -8));
    box.setHorizontal(80);
    box.setVertical(-24);
    EXPECT_EQ(box.getCorner().getX(), 7);
    EXPECT_EQ(box.getCorner().getY(), -8);
    EXPECT_EQ(box.getHorizontal(), 80);
    EXPECT_EQ(box.getVertical(), -24);
}
