#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "support/Inspect.h"
#include "support/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using inspect::collisions;
using inspect::fullScan;

// The real game's horde, walking, re-entering, killing the player and dying of it: after every
// pass each object's collisions are those a walk of the whole list finds, in its order.
TEST(Horde, CollisionsMatchTheFullWalkPassAfterPass) {
    Scene::Options options;
    options.entryPasses = 20;
    Scene scene(400, 7, options);
    for (int pass = 0; pass < 60; pass++) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        Scene::pass();
        const ObjectList all = WorldManager::getInstance().getAllObjects();
        for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
            ASSERT_EQ(collisions(li.currentObject()), fullScan(li.currentObject()))
                << li.currentObject()->getType();
    }
    // The horde did touch the player: zombies were deleted and game-over screens built.
    int zombies = 0;
    int game_overs = 0;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
        zombies += li.currentObject()->getType() == "Zombie";
        game_overs += li.currentObject()->getType() == "Gameover";
    }
    EXPECT_LT(zombies, 400);
    EXPECT_GT(game_overs, 0);
}
