#include "GameTest.h"

#include "engine/WorldManager.h"
#include "game/Barrier.h"
#include "game/Keys.h"
#include "game/Player.h"
#include "game/Zombie.h"
#include "game/game.h"
#include "support/HeadlessTerminal.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define KESTRIN_UNDER_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define KESTRIN_UNDER_VALGRIND false
#endif

using namespace gametest;

namespace {

// An object the full world refuses belongs to nobody: it is deleted only if something marks it,
// and one that registered nothing (a bullet), or found the registries full too, is never
// reached again. The leak checker would rightly report those; the engine accepts them, so it is
// told to look away while the world is full.
using RefusedObjectsKept = sanitizers::LeaksIgnored;

const char INSERT_FAILED[] =
    "WorldManager::insertObject(Object *p_o) failed to add object to list 'updates'";
const char REMOVE_FAILED[] =
    "WorldManager::removeObject(Object *p_o) failed to remove object from list 'deletions'";

int worldCount() { return WorldManager::getInstance().getAllObjects().getCount(); }

// A pass at the cap walks five thousand zombies through a crowd; the checkers' builds run it
// ten to fifty times slower and get fewer passes, to stay within the tests' time limit.
int passesAtTheCap() { return sanitizers::ADDRESS || KESTRIN_UNDER_VALGRIND ? 60 : 150; }

// The score counter, the player with its ammunition counter, then zombies up to the cap.
Player* fillWithZombies() {
    drawHUD();
    Player* const p_player = new Player;
    while (worldCount() < MAX_OBJECTS)
        new Zombie;
    return p_player;
}

// The world's list holds each object once, and the collision index answers only objects
// that are in it.
void expectSound(Object* p_probe) {
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    ASSERT_LE(all.getCount(), MAX_OBJECTS);
    std::set<const Object*> listed;
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        ASSERT_TRUE(listed.insert(li.currentObject()).second) << "an object listed twice";
    const ObjectList met = WorldManager::getInstance().isCollision(p_probe);
    for (ObjectListIterator li = met.createIterator(); !li.isDone(); li.next())
        ASSERT_EQ(listed.count(li.currentObject()), 1u) << "the index answers a refused object";
}

} // namespace

TEST(FullWorld, TheObjectPastTheCapLivesOutsideIt) {
    const RefusedObjectsKept refused_objects;
    startWithSprites();
    // Zombies enter on the edges, so none lands on the barrier while the world fills.
    Barrier* const p_barrier = new Barrier(Position(20, 10));
    fillWithZombies();
    ASSERT_EQ(worldCount(), MAX_OBJECTS);
    const ObjectList before = WorldManager::getInstance().getAllObjects();
    const int refused_before = inspect::logLines(INSERT_FAILED);

    // Heading 3: walking right.
    srandom(seedWhere([] { return random() % 4 == 3; }));
    Zombie* const p_extra = new Zombie;
    EXPECT_EQ(inspect::logLines(INSERT_FAILED), refused_before + 1);
    EXPECT_FALSE(inWorld(p_extra));
    EXPECT_EQ(worldCount(), MAX_OBJECTS);
    EXPECT_EQ(spriteLabel(p_extra), "zombieRight");

    // Outside the world it still walks on its step events and meets what is in the world: the
    // barrier takes it (and sends two newcomers, refused too), and the world deletes it.
    p_extra->setPosition(Position(17, 10));
    EventStep step;
    p_extra->eventHandler(&step);
    EXPECT_EQ(p_extra->getPosition().getX(), 18);
    EXPECT_EQ(inspect::logLines(INSERT_FAILED), refused_before + 1);
    p_extra->eventHandler(&step);
    EXPECT_EQ(p_extra->getPosition().getX(), 19);
    EXPECT_EQ(inspect::logLines(INSERT_FAILED), refused_before + 3);
    const int score = counter("Score")->getValue();
    WorldManager::getInstance().update();
    EXPECT_EQ(inspect::logLines(REMOVE_FAILED), 1);
    EXPECT_EQ(counter("Score")->getValue(), score + 5);

    // The world is as it was, object for object.
    const ObjectList after = WorldManager::getInstance().getAllObjects();
    ASSERT_EQ(after.getCount(), before.getCount());
    for (ObjectListIterator b = before.createIterator(), a = after.createIterator(); !b.isDone();
         b.next(), a.next())
        ASSERT_EQ(a.currentObject(), b.currentObject());
    EXPECT_TRUE(inWorld(p_barrier));
    expectSound(p_barrier);
}

// A crowd at the cap, shot at with every weapon and walked into barriers pass after pass: each
// kill's newcomers are refused while the kill's own objects still fill the world.
TEST(FullWorld, PlaysOnAtTheCap) {
    const RefusedObjectsKept refused_objects;
    // Room enough for the player to live now and then, and fewer contacts a pass to deliver.
    headless::open(300, 100);
    startWithSprites();
    srandom(7);
    Player* const p_player = fillWithZombies();
    ASSERT_EQ(worldCount(), MAX_OBJECTS);
    const int refused_before = inspect::logLines(INSERT_FAILED);

    // Each weapon in turn, turning every way, with a barrier bought now and then.
    const int keys[] = {'w',        'd', 's', 'a',        ' ',     ARROW_RIGHT,
                        ARROW_DOWN, 'd', 's', ARROW_LEFT, ARROW_UP};
    const int weapons[] = {'1', '2', '3'};
    const int passes = passesAtTheCap();
    int most_barriers = 0;
    int fullest = 0;
    for (int i = 0; i < passes; i++) {
        SCOPED_TRACE("pass " + std::to_string(i));
        // The crowd catches the player again and again; it is brought back to fight on.
        p_player->setIsAlive(true);
        // Long enough in hand for the shotgun's slowdown of 15 to run out.
        if (i % 20 == 0)
            press(weapons[i / 20 % 3]);
        press(keys[i % (sizeof keys / sizeof keys[0])]);
        pass();
        fullest = std::max(fullest, worldCount());
        most_barriers = std::max(most_barriers, countOfType("barrier"));
        // Nothing ever marks the player.
        ASSERT_TRUE(inWorld(p_player));
        expectSound(p_player);
        if (HasFatalFailure())
            return;
    }

    EXPECT_EQ(fullest, MAX_OBJECTS);
    EXPECT_GT(inspect::logLines(INSERT_FAILED), refused_before + 10);
    EXPECT_GT(most_barriers, 0);
    EXPECT_GT(counter("Score")->getValue(), 0);

    // Still playing: the player walks, and the zombies walk (but those that found the step
    // registry full of refused objects).
    const Position at = p_player->getPosition();
    p_player->setIsAlive(true);
    press(at.getX() > 10 ? ARROW_LEFT : ARROW_RIGHT);
    EXPECT_NE(p_player->getPosition().getX(), at.getX());
    std::vector<std::pair<Object*, Position>> zombies;
    for (Object* p_zombie : objectsOfType("Zombie"))
        zombies.emplace_back(p_zombie, p_zombie->getPosition());
    steps(1);
    int walked = 0;
    for (const auto& zombie : zombies) {
        const Position now = zombie.first->getPosition();
        if (now.getX() != zombie.second.getX() || now.getY() != zombie.second.getY())
            walked++;
    }
    EXPECT_GT(walked, static_cast<int>(zombies.size()) / 2);
    pass();
    expectSound(p_player);
}
