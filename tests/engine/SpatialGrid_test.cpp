#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

// The index behind WorldManager::isCollision, seen through the world as its callers see it.

using inspect::collisions;
using inspect::fullScan;

namespace {

std::unique_ptr<Object> objectWithBox(Box box, Solidness solid = PASSABLE) {
    std::unique_ptr<Object> p_o = std::make_unique<Object>();
    p_o->setSolidness(solid);
    p_o->setBox(box);
    p_o->setPosition(box.getCorner());
    return p_o;
}

class SpatialGridTest : public ::testing::Test {
protected:
    // The world covers the 80 by 24 terminal, as after a real start.
    void SetUp() override { GameManager::getInstance(); }
    WorldManager& world = WorldManager::getInstance();
};

} // namespace

// Boxes of every shape the world allows, asked against objects of every shape: the answers are
// those of a walk of the whole list, in its order.
TEST_F(SpatialGridTest, EveryBoxShapeAnswersAsTheFullScan) {
    struct Shape {
        const char* name;
        Box box;
    };
    const Shape shapes[] = {
        {"one cell", Box(Position(10, 10), 1, 1)},
        {"a zombie", Box(Position(11, 9), 3, 3)},
        {"no extent", Box(Position(12, 10), 0, 0)},
        {"no width", Box(Position(12, 11), 0, 2)},
        {"negative extents", Box(Position(13, 12), -3, -2)},
        {"on a bucket edge", Box(Position(15, 11), 2, 2)},
        {"left of the world", Box(Position(-40, 10), 45, 1)},
        {"below the world", Box(Position(10, 500), 2, 2)},
        {"far beyond", Box(Position(2000000000, -2000000000), 5, 5)},
        {"far beyond too", Box(Position(2000000004, -1999999996), 1, 1)},
        {"the whole world", Box(Position(-5, -5), 100, 40)},
        {"a long row", Box(Position(0, 11), 80, 1)},
        {"huge", Box(Position(INT_MIN, INT_MIN), INT_MAX, INT_MAX)},
        {"huge from the world", Box(Position(11, 11), INT_MAX, INT_MAX)},
        {"huge negative", Box(Position(INT_MAX, INT_MAX), INT_MIN, INT_MIN)},
    };
    std::vector<std::unique_ptr<Object>> objects;
    for (const Shape& shape : shapes)
        objects.push_back(objectWithBox(shape.box));
    // Zombies over the field, so every bucket has company.
    for (int i = 0; i < 200; i++)
        objects.push_back(objectWithBox(Box(Position(i * 7 % 82 - 1, i * 5 % 26 - 1), 3, 3)));

    for (size_t i = 0; i < std::size(shapes); i++) {
        SCOPED_TRACE(shapes[i].name);
        EXPECT_EQ(collisions(objects[i].get()), fullScan(objects[i].get()));
        EXPECT_FALSE(collisions(objects[i].get()).empty());
    }
}

// Nothing keeps an object from being inserted twice; it is then answered at both of its
// places in the list, at its box wherever it moves, and a removal takes out both.
TEST_F(SpatialGridTest, ObjectListedTwiceIsAnsweredAtBothPlaces) {
    std::unique_ptr<Object> p_a = objectWithBox(Box(Position(5, 5), 2, 2));
    std::unique_ptr<Object> p_b = objectWithBox(Box(Position(5, 5), 2, 2));
    std::unique_ptr<Object> p_mover = objectWithBox(Box(Position(5, 5), 1, 1));
    ASSERT_EQ(world.insertObject(p_a.get()), 0);
    const std::vector<Object*> twice = {p_a.get(), p_b.get(), p_a.get()};
    EXPECT_EQ(collisions(p_mover.get()), twice);

    p_a->setPosition(Position(50, 20));
    EXPECT_EQ(collisions(p_mover.get()), std::vector<Object*>{p_b.get()});
    p_a->setPosition(Position(4, 4));
    EXPECT_EQ(collisions(p_mover.get()), twice);

    ASSERT_EQ(world.removeObject(p_a.get()), 0);
    EXPECT_EQ(collisions(p_mover.get()), std::vector<Object*>{p_b.get()});
    EXPECT_EQ(world.removeObject(p_a.get()), -1);
    ASSERT_EQ(world.insertObject(p_a.get()), 0);
    const std::vector<Object*> listed_again = {p_b.get(), p_a.get()};
    EXPECT_EQ(collisions(p_mover.get()), listed_again);
}

// A null pointer in the list is skipped by every walk of the world rather than followed.
TEST_F(SpatialGridTest, NullEntryIsSkippedEverywhere) {
    std::unique_ptr<Object> p_a = objectWithBox(Box(Position(5, 5), 2, 2));
    ASSERT_EQ(world.insertObject(nullptr), 0);
    std::unique_ptr<Object> p_b = objectWithBox(Box(Position(5, 5), 2, 2));
    p_b->setXVelocity(1);

    const std::vector<Object*> both = {p_a.get(), p_b.get()};
    std::unique_ptr<Object> p_mover = objectWithBox(Box(Position(6, 6), 1, 1));
    EXPECT_EQ(collisions(p_mover.get()), both);
    world.update();
    world.draw();
    EXPECT_EQ(p_b->getPosition().getX(), 6);
    EXPECT_EQ(world.moveObject(nullptr, Position(1, 1)), -1);
    EXPECT_TRUE(world.isCollision(nullptr).isEmpty());
    EXPECT_EQ(world.removeObject(nullptr), 0);
}

// The buckets follow the boundary; objects placed before a new boundary are still found, and
// a boundary of no extent leaves one bucket for all.
TEST_F(SpatialGridTest, NewBoundaryKeepsEveryAnswer) {
    std::vector<std::unique_ptr<Object>> objects;
    for (int i = 0; i < 60; i++)
        objects.push_back(objectWithBox(Box(Position(i * 13 % 300, i * 7 % 80), 3, 3)));
    const Box boundaries[] = {Box(Position(0, 0), 300, 80), Box(), Box(Position(-100, -50), 20, 10),
                              Box(Position(0, 0), INT_MAX, INT_MAX)};
    for (const Box& boundary : boundaries) {
        SCOPED_TRACE(std::to_string(boundary.getHorizontal()) + " x " +
                     std::to_string(boundary.getVertical()));
        world.setBoundary(boundary);
        for (const std::unique_ptr<Object>& p_o : objects) {
            p_o->setPosition(Position(p_o->getPosition().getY(), p_o->getPosition().getX()));
            ASSERT_EQ(collisions(p_o.get()), fullScan(p_o.get()));
        }
    }
}
