#include "game/game.h"

#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/ResourceManager.h"
#include "engine/ViewObject.h"
#include "game/Menu.h"

#include <cstdio>

void loadSprites() {
    ResourceManager& resources = ResourceManager::getInstance();
    // A file that fails is logged by the resource manager; the game runs on without it.
    for (const SpriteFile& entry : SPRITE_CATALOGUE)
        resources.loadSprite(entry.file, entry.label);
}

void drawHUD() {
    ViewObject* const p_score = new ViewObject;
    p_score->setLocation(TOP_CENTER);
    p_score->setViewString("Score");
    p_score->setValue(0);
    p_score->setColor(3);
}

// The library build leaves main out, so that the tests can link loadSprites and drawHUD
// beside a main of their own; only the executable is compiled with KESTRIN_MAIN.
#ifdef KESTRIN_MAIN
int main() {
    GameManager& game = GameManager::getInstance();
    // Without a usable terminal nothing could be drawn or read; the graphics manager has
    // already said so on standard output, and has left the terminal as it was.
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    if (!graphics.isStarted()) {
        std::printf("kestrin: %s\n", graphics.getStartUpFailure().c_str());
        std::fflush(stdout);
        return 1;
    }
    loadSprites();
    new Menu;
    drawHUD();
    game.run(33);
    game.reraiseEndingSignal();
    return 0;
}
#endif
