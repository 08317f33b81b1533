#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/Utility.h"
#include "engine/WorldManager.h"
#include "support/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<Object*> fullWalk(Object* p_o) {
    std::vector<Object*> found;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
        Object* const p_other = li.currentObject();
        if (p_other != p_o && p_other->isSolid() &&
            boxIntersectBox(p_other->getBox(), p_o->getBox()))
            found.push_back(p_other);
    }
    return found;
}

std::vector<Object*> collisions(Object* p_o) {
    std::vector<Object*> found;
    const ObjectList list = WorldManager::getInstance().isCollision(p_o);
    for (ObjectListIterator li = list.createIterator(); !li.isDone(); li.next())
        found.push_back(li.currentObject());
    return found;
}

} // namespace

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
            ASSERT_EQ(collisions(li.currentObject()), fullWalk(li.currentObject()))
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
