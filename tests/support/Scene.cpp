/*
 * Fills the one shared world for a test or benchmark and empties it again. The constructor seeds
 * the generator before it creates any object, then alternates batches of zombies with passes of
 * the game loop. The destructor clears the world but leaves the managers and sprites for the next
 * scene, so two scenes must not overlap.
 */
#include "Scene.h"

#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Player.h"
#include "game/Zombie.h"
#include "game/game.h"
#include "support/HeadlessTerminal.h"

#include <cstdlib>
#include <string>

namespace {

void loadCatalogueOnce() {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before loading, so a file that fails is logged once and not tried again by later scenes.
    loaded = true;
    ResourceManager& resources = ResourceManager::getInstance();
    for (const SpriteFile& entry : SPRITE_CATALOGUE)
        if (resources.loadSprite(std::string(KESTRIN_DATA_DIR) + "/" + entry.file, entry.label) !=
            0)
            LogManager::getInstance().writeLog("Scene: sprite file %s did not load", entry.file);
}

// A zombie the world has no room for would walk on outside it, and outlive the scene.
bool worldHasRoom() { return !WorldManager::getInstance().getAllObjects().isFull(); }

} // namespace

void Scene::openTerminal(int columns, int rows) { headless::open(columns, rows); }

Scene::Scene(int zombies, unsigned seed, Options options) {
    GameManager::getInstance();
    loadCatalogueOnce();
    srandom(seed);
    drawHUD();
    p_player = new Player;
    if (options.shieldedPlayer)
        p_player->setSolidness(INTANGIBLE);
    int entered = 0;
    for (int i = 0; i < options.entryPasses; i++) {
        // The total due after this pass, rounded down: 10 zombies over 4 passes gives 2, 5, 7 and
        // 10. The last pass always reaches the full number, and long long keeps the product from
        // overflowing.
        const long long due = static_cast<long long>(zombies) * (i + 1) / options.entryPasses;
        for (; entered < due && worldHasRoom(); entered++)
            new Zombie;
        pass();
    }
    // With no entry passes all zombies enter here and no pass is run.
    for (; entered < zombies && worldHasRoom(); entered++)
        new Zombie;
}

Scene::~Scene() {
    WorldManager& world = WorldManager::getInstance();
    // A zombie's destructor may leave a pickup behind, which the next round takes.
    for (int round = 0; round < 10; round++) {
        // Taken anew in each round: the first may delete zombies, the second their pickups, and
        // the third then finds the world empty.
        const ObjectList all = world.getAllObjects();
        if (all.isEmpty())
            break;
        for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
            world.markForDelete(li.currentObject());
        world.update();
    }
}

void Scene::pass() { GameManager::getInstance().pass(); }
