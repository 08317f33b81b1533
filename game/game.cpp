#include "game/game.h"

#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/Menu.h"
#include "game/Player.h"
#include "game/ScoreTable.h"

#include <cstdio>
#include <ctime>

namespace {

// Beside the log, in the folder the game runs in.
const char* const SCORE_FILE = "kestrin.scores";

bool playerExists() {
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        if (li.currentObject()->getType() == PLAYER_TYPE)
            return true;
    return false;
}

// The local day as YYYY-MM-DD.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace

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

ViewObject* findScoreCounter() {
    ViewObject* p_score = nullptr;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
        if (li.currentObject()->getType() != "ViewObject")
            continue;
        ViewObject* const p_view = dynamic_cast<ViewObject*>(li.currentObject());
        if (p_view != nullptr && p_view->getViewString() == "Score")
            p_score = p_view;
    }
    return p_score;
}

void recordScore() {
    // The world keeps its objects through the shut-down; a player among them means a game was
    // played, while quitting from the title leaves none and nothing to keep.
    const ViewObject* const p_score = findScoreCounter();
    if (p_score == nullptr || !playerExists())
        return;
    const ScoreEntry entry{p_score->getValue(), today()};
    int best = entry.score;
    // A table that could not be written has been reported; the player still sees the score.
    ScoreTable::record(SCORE_FILE, entry, best);
    std::printf("Score %d, best %d\n", entry.score, best);
    std::fflush(stdout);
}

// The library build leaves main out, so that the tests can link the functions above beside a
// main of their own; only the executable is compiled with KESTRIN_MAIN.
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
    recordScore();
    game.reraiseEndingSignal();
    return 0;
}
#endif
