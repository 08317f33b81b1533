/*
 * Checks how long objects stay in the world and when its update deletes and moves them. An object
 * lists itself when constructed and is unlisted when destroyed; markForDelete only queues it, and
 * the next update deletes what is queued before it moves anything with a velocity. Probe records
 * events and its own death in a shared journal and counter, which lets the tests pin down the
 * order of deletions, collisions and moves. Where a failure has no return value to check, the
 * tests count log lines instead.
 */
#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using inspect::inWorld;
using inspect::logLines;

namespace {

std::vector<std::string> journal;
// Counts dead Probes only, the local ones too, so tests read it before their locals go out of
// scope.
int destroyed = 0;

// A one-cell object that writes down what reaches it and when it dies.
struct Probe : Object {
    Object* p_markOnDeath = nullptr;
    Object* p_markOnCollision = nullptr;

    Probe(const std::string& name, Position at, Solidness solid = BLOCKING) {
        setType(name);
        setSolidness(solid);
        setBox(Box(at, 1, 1));
        setPosition(at);
    }
    // The Object part is still whole while this body runs, so getType() can be used. The mark is
    // made while the object is dying, which lets a test queue another deletion from inside the
    // world's own deletion pass.
    ~Probe() override {
        destroyed++;
        journal.push_back(getType() + ":deleted");
        if (p_markOnDeath != nullptr)
            WorldManager::getInstance().markForDelete(p_markOnDeath);
    }
    int eventHandler(Event* p_e) override {
        if (p_e->getType() == COLLISION_EVENT) {
            const EventCollision* p_c = static_cast<const EventCollision*>(p_e);
            journal.push_back(getType() + ":" + p_c->getObject1()->getType() + ">" +
                              p_c->getObject2()->getType());
            if (p_markOnCollision != nullptr)
                WorldManager::getInstance().markForDelete(p_markOnCollision);
        } else {
            journal.push_back(getType() + ":" + p_e->getType());
        }
        return 1;
    }
};

// Has to match the logged text, because the tests find failed removals by counting it.
const char REMOVE_FAILED[] =
    "WorldManager::removeObject(Object *p_o) failed to remove object from list 'deletions'";

} // namespace

TEST(WorldManager, StepIsTheOnlyTypeItRefuses) {
    const WorldManager& world = WorldManager::getInstance();
    EXPECT_TRUE(world.isStarted());
    EXPECT_FALSE(world.isValid(std::string(STEP_EVENT)));
    for (const char* type : {"__view__", "__collision__", "__out__", "__keyboard__", "Ping"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(world.isValid(type));
    }
}

// A second mark is accepted with 0 but adds no second delete. The later update shows that the
// queue was emptied, since a mark left behind would reach a destroyed object.
TEST(WorldManager, MarkingTwiceDeletesOnce) {
    WorldManager& world = WorldManager::getInstance();
    Probe* p_o = new Probe("o", Position(1, 1));
    Probe keep("keep", Position(2, 2));
    EXPECT_EQ(world.markForDelete(p_o), 0);
    EXPECT_EQ(world.markForDelete(p_o), 0);
    // A copy of the list, not of the objects: after the update it holds a pointer to a destroyed
    // Probe, so only its count is read.
    const ObjectList before = world.getAllObjects();
    world.update();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(inWorld(p_o));
    EXPECT_TRUE(inWorld(&keep));
    // A snapshot taken earlier still lists it; only the live list has let it go.
    EXPECT_EQ(before.getCount(), 2);
    EXPECT_EQ(world.getAllObjects().getCount(), 1);
    world.update();
    EXPECT_EQ(destroyed, 1);
}

// The second mark arrives while update is already working through the queue, so update has to pick
// up entries added during that walk instead of stopping at the count it started with.
TEST(WorldManager, ObjectMarkedByADestructorGoesInTheSameUpdate) {
    WorldManager& world = WorldManager::getInstance();
    Probe* p_first = new Probe("first", Position(1, 1));
    Probe* p_second = new Probe("second", Position(2, 2));
    p_first->p_markOnDeath = p_second;
    world.markForDelete(p_first);
    world.update();
    EXPECT_EQ(journal, std::vector<std::string>({"first:deleted", "second:deleted"}));
    EXPECT_EQ(world.getAllObjects().getCount(), 0);
}

// The step event comes before the world update within one pass of the game loop. The victim is
// marked in the step, deleted at the start of the update, and so missing when mover tests for
// collisions; only bystander is touched.
TEST(WorldManager, ObjectMarkedInAStepIsGoneBeforeTheMovesOfThatPass) {
    GameManager& game = GameManager::getInstance();
    struct Marker : Object {
        Object* p_victim;
        explicit Marker(Object* p_init_victim) : p_victim(p_init_victim) {
            setSolidness(INTANGIBLE);
            registerInterest(std::string(STEP_EVENT));
        }
        int eventHandler(Event* p_e) override {
            if (p_e->getType() != STEP_EVENT)
                return 0;
            WorldManager::getInstance().markForDelete(p_victim);
            // Ends the loop after this pass. The mover's x of 6, one step from 5, confirms that
            // just one pass ran.
            GameManager::getInstance().setGameOver(true);
            return 1;
        }
    };
    // The mover starts on both: a victim still in the world at the move would be touched.
    Probe* p_victim = new Probe("victim", Position(5, 5));
    Probe bystander("bystander", Position(5, 5), PASSABLE);
    Probe mover("mover", Position(5, 5), PASSABLE);
    mover.setXVelocity(1.0f);
    Marker marker(p_victim);

    game.run(33);
    EXPECT_EQ(journal, std::vector<std::string>({"victim:deleted", "mover:mover>bystander",
                                                 "bystander:mover>bystander"}));
    EXPECT_EQ(mover.getPosition().getX(), 6);
}

// A mark made during the moves waits for the next update. Until then the object still collides, as
// second finds after first has marked it, and is still drawn.
TEST(WorldManager, ObjectMarkedInACollisionStaysForTheRestOfThePass) {
    WorldManager& world = WorldManager::getInstance();
    GameManager::getInstance();
    Sprite wide(1);
    wide.setWidth(2);
    wide.setHeight(1);
    wide.addFrame(Frame(2, 1, "BB"));
    Probe* p_marked = new Probe("marked", Position(5, 5), PASSABLE);
    // Taking the sprite widens the box to columns 5 and 6; with the one-cell box second would not
    // touch it.
    p_marked->setSprite(&wide);
    // Each mover sits on one of the marked object's two cells and steps down off it.
    Probe first("first", Position(5, 5));
    Probe second("second", Position(6, 5));
    first.setYVelocity(1.0f);
    second.setYVelocity(1.0f);
    first.p_markOnCollision = p_marked;

    world.update();
    EXPECT_EQ(journal, std::vector<std::string>({"first:first>marked", "marked:first>marked",
                                                 "second:second>marked", "marked:second>marked"}));
    EXPECT_TRUE(inWorld(p_marked));
    world.draw();
    EXPECT_EQ(headless::rowText(5).substr(5, 2), "BB");

    journal.clear();
    // The deletion comes before the moves, and both movers are on row 6 by now, so the death is
    // the only entry.
    world.update();
    EXPECT_EQ(journal, std::vector<std::string>({"marked:deleted"}));
    EXPECT_FALSE(inWorld(p_marked));
}

// Deletion does not depend on being listed. The destroyed object still tries to leave the world,
// finds no entry and logs a second failure after the one from the explicit call.
TEST(WorldManager, MarkedObjectOutsideTheWorldIsDeletedAndTheRemovalLogged) {
    WorldManager& world = WorldManager::getInstance();
    Probe* p_stray = new Probe("stray", Position(1, 1));
    ASSERT_EQ(world.removeObject(p_stray), 0);
    EXPECT_EQ(world.removeObject(p_stray), -1);
    EXPECT_EQ(logLines(REMOVE_FAILED), 1);

    EXPECT_EQ(world.markForDelete(p_stray), 0);
    world.update();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(logLines(REMOVE_FAILED), 2);
}

// Nothing keeps an object from being listed twice; destroyed, it leaves both places, so no later
// walk of the world or collision query reaches it, and its removal is no failure.
TEST(WorldManager, ObjectListedTwiceLeavesTheWorldWhole) {
    WorldManager& world = WorldManager::getInstance();
    Probe* p_twice = new Probe("twice", Position(3, 3));
    Probe asker("asker", Position(3, 3));
    p_twice->setXVelocity(1.0f);
    // The constructor already listed it, so this adds a second entry and the query returns the
    // same pointer twice.
    ASSERT_EQ(world.insertObject(p_twice), 0);
    ASSERT_EQ(inspect::collisions(&asker), std::vector<Object*>({p_twice, p_twice}));
    const int listed = world.getAllObjects().getCount();

    delete p_twice;
    EXPECT_EQ(world.getAllObjects().getCount(), listed - 2);
    EXPECT_FALSE(inWorld(p_twice));
    EXPECT_EQ(logLines(REMOVE_FAILED), 0);
    // The velocity given above would make update move the object through any entry left behind.
    world.update();
    world.draw();
    EXPECT_TRUE(world.isCollision(&asker).isEmpty());
}

// A constructor cannot return the refusal, so it shows in the log and in the unchanged count. The
// explicit insertObject reports the same refusal as -1 and logs it again.
TEST(WorldManager, FullWorldRefusesTheNextObject) {
    WorldManager& world = WorldManager::getInstance();
    while (world.getAllObjects().getCount() < MAX_OBJECTS)
        new Object;
    const char insert_failed[] =
        "WorldManager::insertObject(Object *p_o) failed to add object to list 'updates'";
    ASSERT_EQ(logLines(insert_failed), 0);

    Probe* p_extra = new Probe("extra", Position(3, 3));
    EXPECT_EQ(logLines(insert_failed), 1);
    EXPECT_FALSE(inWorld(p_extra));
    EXPECT_EQ(world.getAllObjects().getCount(), MAX_OBJECTS);
    EXPECT_EQ(world.insertObject(p_extra), -1);
    EXPECT_EQ(logLines(insert_failed), 2);

    // It lives on outside the world: usable, never moved, and deleted like any other.
    EXPECT_EQ(p_extra->getType(), "extra");
    p_extra->setXVelocity(1.0f);
    world.update();
    EXPECT_EQ(p_extra->getPosition().getX(), 3);
    // The queue takes objects that are not listed. Destroying this one logs a failed removal and
    // leaves the full list at its count.
    world.markForDelete(p_extra);
    world.update();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(logLines(REMOVE_FAILED), 1);
    EXPECT_EQ(world.getAllObjects().getCount(), MAX_OBJECTS);
}

// The real object is marked after two nulls, so update has to get past both to delete it.
TEST(WorldManager, NullMarkIsKeptAndSkipped) {
    WorldManager& world = WorldManager::getInstance();
    Probe* p_o = new Probe("o", Position(1, 1));
    EXPECT_EQ(world.markForDelete(nullptr), 0);
    EXPECT_EQ(world.markForDelete(nullptr), 0);
    EXPECT_EQ(world.markForDelete(p_o), 0);
    world.update();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(inWorld(p_o));
    world.update();
    EXPECT_EQ(destroyed, 1);
}

// Fractions of a cell are carried from one update to the next. At 1.5 a pass from row 14, the
// first moves 1 and keeps 0.5, the second has 2.0 and moves 2, giving 15, 17, 18, 20, 21, 23.
// Objects without velocity are not moved at all, or still and under would fill the journal.
TEST(WorldManager, UpdateMovesByVelocity) {
    WorldManager& world = WorldManager::getInstance();
    GameManager::getInstance();
    Probe half("half", Position(10, 10), INTANGIBLE);
    half.setXVelocity(0.5f);
    Probe reset("reset", Position(10, 12), INTANGIBLE);
    Probe diagonal("diagonal", Position(10, 14), INTANGIBLE);
    diagonal.setXVelocity(-1.0f);
    diagonal.setYVelocity(1.5f);
    // Two still objects on top of each other: a move of either would tell both.
    Probe still("still", Position(20, 20));
    Probe under("under", Position(20, 20));

    std::vector<int> half_x;
    std::vector<int> reset_x;
    std::vector<int> diagonal_x;
    std::vector<int> diagonal_y;
    for (int i = 0; i < 6; i++) {
        // Setting the velocity drops the carried fraction, even when the value is the same, so 0.5
        // never adds up to a whole cell.
        reset.setXVelocity(0.5f);
        world.update();
        half_x.push_back(half.getPosition().getX());
        reset_x.push_back(reset.getPosition().getX());
        diagonal_x.push_back(diagonal.getPosition().getX());
        diagonal_y.push_back(diagonal.getPosition().getY());
    }
    EXPECT_EQ(half_x, std::vector<int>({10, 11, 11, 12, 12, 13}));
    EXPECT_EQ(reset_x, std::vector<int>(6, 10));
    EXPECT_EQ(diagonal_x, std::vector<int>({9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(diagonal_y, std::vector<int>({15, 17, 18, 20, 21, 23}));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(half.getPosition().getY(), 10);
}

// The spawner steps from column 0 to -1, hears that it is out and creates the child in the middle
// of the moves. The child joins the list being walked, so it is reached in the same pass and goes
// from 10 to 11.
TEST(WorldManager, ObjectCreatedDuringTheMovesMovesInThatPass) {
    WorldManager& world = WorldManager::getInstance();
    GameManager::getInstance();
    struct Spawner : Object {
        Object* p_child = nullptr;
        Spawner() {
            setSolidness(INTANGIBLE);
            setPosition(Position(0, 5));
            setXVelocity(-1.0f);
        }
        int eventHandler(Event* p_e) override {
            // The spawner stays outside and hears the event again in later updates; the null test
            // keeps it to one child.
            if (p_e->getType() != OUT_EVENT || p_child != nullptr)
                return 0;
            p_child = new Object;
            p_child->setSolidness(INTANGIBLE);
            p_child->setPosition(Position(10, 10));
            p_child->setXVelocity(1.0f);
            return 1;
        }
    };
    Spawner spawner;
    world.update();
    ASSERT_NE(spawner.p_child, nullptr);
    EXPECT_EQ(spawner.p_child->getPosition().getX(), 11);
    world.update();
    EXPECT_EQ(spawner.p_child->getPosition().getX(), 12);
    // The child was made with new and has no other owner, so the world is asked to delete it.
    world.markForDelete(spawner.p_child);
    world.update();
}
