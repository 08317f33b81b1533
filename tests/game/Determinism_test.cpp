#include "GameTest.h"

#include "engine/Digest.h"
#include "engine/EventView.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Keys.h"
#include "game/Player.h"
#include "support/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace gametest;

namespace {

// The hash of the scripted game below. A change of behaviour made on purpose changes it too:
// run this test with KESTRIN_PRINT_HASH=1 in the environment, make sure the game changed as
// intended and in nothing else, and put the value it prints here.
const std::uint64_t RECORDED_HASH = 0x6540b532f28999dbULL;

const unsigned SEED = 20;
const int FIRST_ZOMBIES = 4;
const int PASSES = 500;

// What the game did, told by the view events it sends, so that a value recorded after a
// change still comes from a game that fires every weapon and collects pickups.
struct Tally : Listener {
    int basicShots = 0;
    int shotgunShots = 0;
    int flameShots = 0;
    int pickupsTaken = 0;
    int zombiesDestroyed = 0;
    Tally() : Listener(VIEW_EVENT) {}
    int eventHandler(Event* p_e) override {
        if (p_e->getType() != VIEW_EVENT)
            return 0;
        const EventView* const p_view = static_cast<EventView*>(p_e);
        const std::string tag = p_view->getTag();
        // A zombie pays 10 or 5; the player earns 1 for staying alive.
        if (tag == "Score") {
            zombiesDestroyed += p_view->getValue() > 1;
            return 1;
        }
        // Only a pickup raises an ammunition count; a shot lowers it by one.
        if (p_view->getValue() > 0)
            pickupsTaken++;
        else if (tag == "Basic Ammo")
            basicShots++;
        else if (tag == "Shotgun Ammo")
            shotgunShots++;
        else if (tag == "Flamethrower Ammo")
            flameShots++;
        return 1;
    }
};

bool isPickup(const Object* p_o) {
    const std::string& type = p_o->getType();
    return type == BULLET_PICKUP || type == SHOTGUN_PICKUP || type == FLAMETHROWER_PICKUP;
}

// The arrow that takes the player towards the nearest pickup, or 0 when there is none.
int towardsNearestPickup(const Player* p_player) {
    const Position at = p_player->getPosition();
    int best_distance = -1;
    int key = 0;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
        if (!isPickup(li.currentObject()))
            continue;
        const Position to = li.currentObject()->getPosition();
        const int dx = to.getX() - at.getX();
        const int dy = to.getY() - at.getY();
        const int distance = std::abs(dx) + std::abs(dy);
        if (best_distance >= 0 && distance >= best_distance)
            continue;
        best_distance = distance;
        if (dx != 0)
            key = dx > 0 ? ARROW_RIGHT : ARROW_LEFT;
        else
            key = dy > 0 ? ARROW_DOWN : ARROW_UP;
    }
    return key;
}

// The key the script plans for a pass, or 0 to walk to a pickup instead: the basic gun, the
// shotgun and the flamethrower in turn, then barriers whenever the score allows while the
// weapons change again, each change showing that weapon's count. A weapon is fired on every
// pass for a while, so that its fire rate decides when the shots go.
int plannedKey(int pass) {
    switch (pass) {
    case 80:
    case 380:
        return '2';
    case 160:
    case 300:
    case 490:
        return '3';
    case 220:
    case 460:
        return '1';
    default:
        break;
    }
    if (pass > 220 && pass % 20 == 10)
        return ' ';
    const char facings[] = {'d', 's', 'w', 'a'};
    // The shotgun fires all through its turn: pauses to walk would hide its long slowdown.
    if ((pass > 80 && pass < 160) || pass % 20 < 14)
        return facings[pass / 20 % 4];
    return 0;
}

// The player's hand: the planned key, otherwise a step towards a pickup. It reads only the
// world, so it plays the same game every time.
int nextKey(int pass, const Player* p_player) {
    const int planned = plannedKey(pass);
    return planned != 0 ? planned : towardsNearestPickup(p_player);
}

} // namespace

// A seeded game played by a script: the horde grows, every weapon fires, pickups are taken
// and barriers bought. A change of any rule the game meets, or of the order in which the
// world steps, moves and meets its objects, changes the hash.
TEST(Determinism, AScriptedGameHashesToTheRecordedValue) {
    Scene scene(FIRST_ZOMBIES, SEED);
    Player* const p_player = scene.getPlayer();
    Tally* const p_tally = new Tally;
    Digest hash;
    int most_zombies = 0;
    int most_barriers = 0;
    for (int pass = 0; pass < PASSES; pass++) {
        // A zombie that gets through still pays and leaves a game-over screen; the player is
        // brought back, so that the script plays to the end whatever a change makes of it.
        p_player->setIsAlive(true);
        // A key as the input manager delivers it, one at most in a pass.
        const int key = nextKey(pass, p_player);
        if (key != 0)
            press(key);
        Scene::pass();

        const ObjectList all = WorldManager::getInstance().getAllObjects();
        for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
            const Object* const p_o = li.currentObject();
            if (p_o == p_tally)
                continue;
            hash.add(p_o->getType());
            hash.add(p_o->getPosition().getX());
            hash.add(p_o->getPosition().getY());
            // The score and the ammunition in hand.
            const ViewObject* const p_view = dynamic_cast<const ViewObject*>(p_o);
            if (p_view != nullptr)
                hash.add(p_view->getValue());
        }
        most_zombies = std::max(most_zombies, countOfType("Zombie"));
        most_barriers = std::max(most_barriers, countOfType("barrier"));
    }

    EXPECT_GT(p_tally->basicShots, 0);
    EXPECT_GT(p_tally->shotgunShots, 0);
    EXPECT_GT(p_tally->flameShots, 0);
    EXPECT_GT(p_tally->pickupsTaken, 0);
    EXPECT_GT(most_barriers, 0);
    EXPECT_GT(most_zombies, 4 * FIRST_ZOMBIES);
    // Each death draws the drop; in hundreds of them, a change of its odds by one in a hundred
    // shows.
    EXPECT_GT(p_tally->zombiesDestroyed, 300);

    if (std::getenv("KESTRIN_PRINT_HASH") != nullptr)
        std::printf("determinism hash: 0x%016llx\n", static_cast<unsigned long long>(hash.value()));
    EXPECT_EQ(hash.value(), RECORDED_HASH)
        << "The scripted game played differently. If the change of behaviour is intended, run "
           "this test with KESTRIN_PRINT_HASH=1 in the environment and record the value it "
           "prints as RECORDED_HASH in tests/game/Determinism_test.cpp.";
}
