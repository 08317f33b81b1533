/*
 * Checks that a position stores the integers it is given, INT_MIN and INT_MAX included, and that
 * setting one coordinate leaves the other as it was.
 */
#include "engine/Position.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Position, StoresAnyCoordinatesUnchecked) {
    const Position origin;
    EXPECT_EQ(origin.getX(), 0);
    EXPECT_EQ(origin.getY(), 0);

    Position p(-3, INT_MAX);
    EXPECT_EQ(p.getX(), -3);
    EXPECT_EQ(p.getY(), INT_MAX);
    p.setX(INT_MIN);
    EXPECT_EQ(p.getX(), INT_MIN);
    EXPECT_EQ(p.getY(), INT_MAX);
    p.setY(4);
    EXPECT_EQ(p.getX(), INT_MIN);
    EXPECT_EQ(p.getY(), 4);
    p.setXY(79, 23);
    EXPECT_EQ(p.getX(), 79);
    EXPECT_EQ(p.getY(), 23);
}
