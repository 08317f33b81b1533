#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/Sprite.h"
#include "engine/WorldManager.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using inspect::collisions;
using inspect::fullScan;

namespace {

// A world of plain objects that a seeded generator inserts, deletes, moves, resizes and
// re-solidifies at random, including the odd boxes: no extent, negative extents, far outside
// the boundary, larger than any grid.
class RandomWorld {
public:
    RandomWorld(unsigned seed, int wanted) : rng(seed), target(wanted) {
        for (int i = 0; i < 4; i++) {
            sprites.push_back(std::make_unique<Sprite>(1));
            sprites.back()->setWidth(pick(-1, 6));
            sprites.back()->setHeight(pick(-1, 4));
        }
    }

    ~RandomWorld() {
        if (nullsListed > 0)
            WorldManager::getInstance().removeObject(nullptr);
        for (Object* p_o : objects)
            delete p_o;
    }

    // One random change of the world.
    std::string step() {
        WorldManager& world = WorldManager::getInstance();
        const int roll = pick(0, 99);
        if (objects.empty() || (roll < 30 && static_cast<int>(objects.size()) < target))
            return create();
        Object* const p_o = any();
        if (roll < 38) {
            destroy(p_o);
            return "delete";
        }
        if (roll < 55) {
            p_o->setPosition(nearPosition());
            return "setPosition";
        }
        if (roll < 62) {
            world.moveObject(p_o, nearPosition());
            return "moveObject";
        }
        if (roll < 72) {
            p_o->setBox(randomBox());
            return "setBox";
        }
        if (roll < 78) {
            p_o->setSolidness(static_cast<Solidness>(pick(0, 2)));
            return "setSolidness";
        }
        if (roll < 82) {
            p_o->setSprite(sprites[static_cast<size_t>(pick(0, 3))].get(), pick(0, 3) != 0);
            return "setSprite";
        }
        if (roll < 85) {
            if (listed[p_o] > 0 && world.removeObject(p_o) == 0)
                listed[p_o] = 0;
            return "removeObject";
        }
        if (roll < 88) {
            if (world.insertObject(p_o) == 0)
                listed[p_o]++;
            return "insertObject again";
        }
        if (roll < 90) {
            if (nullsListed > 0 && pick(0, 1) == 0) {
                world.removeObject(nullptr);
                nullsListed = 0;
            } else if (world.insertObject(nullptr) == 0) {
                nullsListed++;
            }
            return "null entry";
        }
        if (roll < 91) {
            world.setBoundary(pick(0, 3) == 0 ? randomBox() : Box(Position(0, 0), 80, 24));
            return "setBoundary";
        }
        if (roll < 95) {
            p_o->setXVelocity(static_cast<float>(pick(-2, 2)) / 2);
            p_o->setYVelocity(static_cast<float>(pick(-2, 2)) / 2);
            return "velocity";
        }
        if (roll < 97) {
            world.markForDelete(p_o);
            // The update deletes what is marked, then moves everything with a velocity.
            const int occurrences = forget(p_o);
            const int before = world.getAllObjects().getCount();
            world.update();
            EXPECT_EQ(world.getAllObjects().getCount(), before - occurrences);
            return "update";
        }
        world.update();
        return "update";
    }

    // Creates objects until the world holds the target, past the list's capacity if asked.
    void fill() {
        while (static_cast<int>(objects.size()) < target)
            create();
    }

    Object* any() { return objects[static_cast<size_t>(pick(0, int(objects.size()) - 1))]; }
    const std::vector<Object*>& all() const { return objects; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    Position nearPosition() {
        if (pick(0, 19) == 0)
            return Position(pick(INT_MIN, INT_MAX), pick(INT_MIN, INT_MAX));
        return Position(pick(-6, 86), pick(-6, 30));
    }

    Box randomBox() {
        const int kind = pick(0, 19);
        if (kind < 11)
            return Box(nearPosition(), pick(0, 6), pick(0, 4));
        if (kind < 13)
            return Box(nearPosition(), pick(-4, 0), pick(-4, 1));
        if (kind < 15)
            return Box(Position(pick(-1000000000, 1000000000), pick(-1000000000, 1000000000)),
                       pick(1, 5), pick(1, 5));
        if (kind < 17)
            return Box(Position(pick(-200, 100), pick(-200, 30)), pick(60, 1000000),
                       pick(1, 3) == 1 ? INT_MAX : pick(10, 400));
        if (kind < 18)
            return Box(Position(pick(-6, 86), pick(-6, 30)), 200, 1);
        return Box(Position(pick(INT_MIN, INT_MAX), pick(INT_MIN, INT_MAX)), pick(INT_MIN, INT_MAX),
                   pick(INT_MIN, INT_MAX));
    }

    std::string create() {
        const int before = WorldManager::getInstance().getAllObjects().getCount();
        Object* const p_o = new Object;
        objects.push_back(p_o);
        listed[p_o] = WorldManager::getInstance().getAllObjects().getCount() - before;
        p_o->setSolidness(static_cast<Solidness>(pick(0, 2)));
        if (pick(0, 1) == 0)
            p_o->setBox(randomBox());
        else
            p_o->setSprite(sprites[static_cast<size_t>(pick(0, 3))].get());
        p_o->setPosition(nearPosition());
        return "new Object";
    }

    // The object is about to be destroyed: how often it is listed.
    int forget(Object* p_o) {
        const int occurrences = listed[p_o];
        listed.erase(p_o);
        objects.erase(std::find(objects.begin(), objects.end(), p_o));
        return occurrences;
    }

    // A destroyed object is in no list, however often it was listed.
    void destroy(Object* p_o) {
        const int occurrences = forget(p_o);
        const int before = WorldManager::getInstance().getAllObjects().getCount();
        delete p_o;
        EXPECT_EQ(WorldManager::getInstance().getAllObjects().getCount(), before - occurrences);
    }

    std::mt19937 rng;
    int target;
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::vector<Object*> objects;
    std::map<Object*, int> listed;
    int nullsListed = 0;
};

bool sameAsFullScan(Object* p_o) {
    const std::vector<Object*> expected = fullScan(p_o);
    const std::vector<Object*> got = collisions(p_o);
    EXPECT_EQ(got, expected) << "box corner (" << p_o->getBox().getCorner().getX() << ", "
                             << p_o->getBox().getCorner().getY() << ") extents "
                             << p_o->getBox().getHorizontal() << " x "
                             << p_o->getBox().getVertical();
    return got == expected;
}

// Each world starts on an 80 by 24 boundary, changes at random, and after every change two of
// its objects ask; at the end every object of a small world asks, or a tenth of a full one.
void checkWorlds(unsigned first_seed, unsigned last_seed, bool full) {
    GameManager::getInstance();
    for (unsigned seed = first_seed; seed <= last_seed; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorldManager::getInstance().setBoundary(Box(Position(0, 0), 80, 24));
        RandomWorld world(seed, full ? MAX_OBJECTS + 20 : static_cast<int>(seed) * 25);
        if (full)
            world.fill();
        for (int change = 0; change < 1500; change++) {
            const std::string what = world.step();
            SCOPED_TRACE("change " + std::to_string(change) + ": " + what);
            for (int probe = 0; probe < 2 && !world.all().empty(); probe++)
                if (!sameAsFullScan(world.any()))
                    return;
        }
        const size_t stride = full ? 10 : 1;
        for (size_t i = 0; i < world.all().size(); i += stride)
            if (!sameAsFullScan(world.all()[i]))
                return;
    }
}

} // namespace

// Worlds changed at random answer every query as the full walk does: the same objects in the
// same order.
TEST(WorldManagerDifferential, SmallWorldsMatchTheFullScan) { checkWorlds(1, 30, false); }

// Worlds filled to the capacity of the list, with creations past it that the world refuses.
TEST(WorldManagerDifferential, FullWorldsMatchTheFullScan) { checkWorlds(101, 103, true); }
