#include "engine/Utility.h"

#include <gtest/gtest.h>

TEST(Utility, BoxIntersectBoxTable) {
    struct Case {
        const char* name;
        Box a;
        Box b;
        bool expected;
    };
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
        EXPECT_EQ(boxIntersectBox(c.b, c.a), c.expected);
    }
}
