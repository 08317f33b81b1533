#include "game/game.h"

#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/LogManager.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/Utility.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/Menu.h"
#include "game/Player.h"
#include "game/ScoreTable.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <unistd.h>

namespace {

// Beside the log, in the folder the game runs in.
const char* const SCORE_FILE = "kestrin.scores";

const Player* findPlayer() {
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        if (li.currentObject()->getType() == PLAYER_TYPE)
            return dynamic_cast<const Player*>(li.currentObject());
    return nullptr;
}

// How the game ended, as the player should hear it: the player's own fate first, since a
// signal or a lost terminal in the count-down only cut the game-over picture short.
const char* endingLine(const Player& player) {
    const GameManager& game = GameManager::getInstance();
    if (player.hasGivenUp())
        return "You gave up.";
    if (!player.getIsAlive())
        return "Caught by a zombie.";
    if (game.hasLostTerminal())
        return "The terminal went away.";
    return "Stopped by a signal.";
}

std::string workingFolder() {
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? folder : "the folder the game runs in";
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

int loadSprites() {
    ResourceManager& resources = ResourceManager::getInstance();
    // A file that fails is logged by the resource manager; the game runs on without it.
    int failed = 0;
    for (const SpriteFile& entry : SPRITE_CATALOGUE)
        failed += resources.loadSprite(entry.file, entry.label) != 0;
    return failed;
}

void reportUnloadedSprites(int failed) {
    if (failed == 0)
        return;
    std::fprintf(stderr,
                 "kestrin: %d of %zu sprite files could not be loaded from %s; run the game in "
                 "the folder that holds them (make play does), or through the installed kestrin "
                 "command\n",
                 failed, std::size(SPRITE_CATALOGUE), printableText(workingFolder()).c_str());
    std::fflush(stderr);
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
    const Player* const p_player = findPlayer();
    if (p_score == nullptr || p_player == nullptr)
        return;
    const ScoreEntry entry{p_score->getValue(), today()};
    int best = entry.score;
    // A table that could not be written has been reported; the player still sees the score.
    ScoreTable::record(SCORE_FILE, entry, best);
    std::printf("%s\nScore %d, best %d\n", endingLine(*p_player), entry.score, best);
    std::fflush(stdout);
}

// The library build leaves main out, so that the tests can link the functions above beside a
// main of their own; only the executable is compiled with KESTRIN_MAIN.
#ifdef KESTRIN_MAIN
int main() {
    // Asked by the launcher for the table of best scores: printed as the game reads it, with
    // no terminal taken over and no log written.
    const char* const p_shown_table = std::getenv("KESTRIN_SHOW_SCORES");
    if (p_shown_table != nullptr) {
        ScoreTable::show(p_shown_table);
        return 0;
    }
    GameManager& game = GameManager::getInstance();
    // Without a usable terminal nothing could be drawn or read; the graphics manager has
    // already said so on standard output, and has left the terminal as it was. The cause goes
    // to standard error, which still reaches the player when the output is redirected.
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    if (!graphics.isStarted()) {
        std::fprintf(stderr, "kestrin: %s\n", graphics.getStartUpFailure().c_str());
        return 1;
    }
    const int unloaded_sprites = loadSprites();
    new Menu;
    drawHUD();
    game.run(33);
    // The terminal is back: what is printed now starts on a row of its own.
    LogManager::getInstance().endOutputLine();
    reportUnloadedSprites(unloaded_sprites);
    recordScore();
    game.reraiseEndingSignal();
    // The terminal went away while hang-ups were ignored: the status a hang-up would give.
    return game.hasLostTerminal() ? 128 + SIGHUP : 0;
}
#endif
