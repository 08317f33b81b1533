#include "game/game.h"

#include "engine/Demo.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/Menu.h"
#include "game/Player.h"
#include "game/ScoreTable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void recordScore(Demo* p_demo) {
    // The world keeps its objects through the shut-down; a player among them means a game was
    // played, while quitting from the title leaves none and nothing to keep.
    const ViewObject* const p_score = findScoreCounter();
    if (p_score == nullptr || !playerExists())
        return;
    const ScoreEntry entry{p_score->getValue(), today()};
    if (p_demo != nullptr) {
        p_demo->gameName = GAME_NAME;
        p_demo->gameVersion = GAME_VERSION;
        p_demo->score = entry.score;
    }
    int best = entry.score;
    // A table that could not be written has been reported; the player still sees the score.
    ScoreTable::record(SCORE_FILE, entry, best, p_demo);
    std::printf("Score %d, best %d\n", entry.score, best);
    std::fflush(stdout);
}

std::string shownText(const std::string& text) {
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ' || c == 127)
            c = '?';
    return shown;
}

int demoToPlay(Demo& demo, std::string& title) {
    const char* const p_file = std::getenv("KESTRIN_DEMO");
    const char* const p_rank = std::getenv("KESTRIN_DEMO_RANK");
    std::string path;
    std::string why;
    if (p_rank != nullptr && *p_rank != '\0') {
        // Only what the launcher passes: a rank of the table in the working folder.
        const std::string rank = p_rank;
        ScoreTable table;
        table.load(SCORE_FILE);
        std::size_t index = table.getEntries().size();
        for (std::size_t i = 0; i < table.getEntries().size(); i++)
            if (rank == std::to_string(i + 1))
                index = i;
        if (index == table.getEntries().size()) {
            std::printf("kestrin: there is no game #%s in the table of best scores\n",
                        shownText(rank).c_str());
            return -1;
        }
        title = "#" + rank + " (" + table.getEntries()[index].date + ")";
        path = ScoreTable::demoFolder(SCORE_FILE) + "/" + table.demoName(index);
        if (Demo::read(path, demo, why) != 0 && errno == ENOENT) {
            std::printf("kestrin: game %s has no demo\n", title.c_str());
            return -1;
        }
    } else if (p_file != nullptr && *p_file != '\0') {
        path = p_file;
        title = shownText(path);
        Demo::read(path, demo, why);
    } else {
        return 0;
    }
    if (why.empty() && demo.gameName != GAME_NAME)
        why = "it is a demo of another game (" + shownText(demo.gameName) + ")";
    if (!why.empty()) {
        std::printf("kestrin: cannot play %s: %s\n", shownText(path).c_str(), why.c_str());
        return -1;
    }
    return 1;
}

int reportReplay(const Demo& demo, const std::string& title, bool same_sprites) {
    const ViewObject* const p_score = findScoreCounter();
    const int score = p_score != nullptr ? p_score->getValue() : 0;
    const PlaybackState state = InputManager::getInstance().getPlaybackState();
    int status = 0;
    if (state == PLAYBACK_STOPPED || GameManager::getInstance().getEndingSignal() != 0) {
        std::printf("Replay of %s ended early: score %d\n", title.c_str(), score);
    } else if (!same_sprites) {
        std::printf("Replay of %s differs: the sprite files are not those it was recorded "
                    "with\n",
                    title.c_str());
        status = 1;
    } else if (state != PLAYBACK_FINISHED || score != demo.score) {
        std::printf("Replay of %s differs: score %d, but the demo recorded %d (%s %s)\n",
                    title.c_str(), score, demo.score, shownText(demo.gameName).c_str(),
                    shownText(demo.gameVersion).c_str());
        status = 1;
    } else {
        std::printf("Replay of %s: score %d\n", title.c_str(), score);
    }
    std::fflush(stdout);
    return status;
}

// The library build leaves main out, so that the tests can link the functions above beside a
// main of their own; only the executable is compiled with KESTRIN_MAIN.
#ifdef KESTRIN_MAIN
int main() {
    // What the launcher asks to play is read before the terminal is taken over, so that a
    // demo refused leaves it as it was.
    Demo demo;
    std::string title;
    const int replaying = demoToPlay(demo, title);
    if (replaying < 0) {
        std::fflush(stdout);
        return 1;
    }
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
    // Every game is recorded from its first pass, the title's included. The sprites are let go
    // at the shut-down, so they are compared with the demo's now.
    const bool same_sprites = demo.spriteDigest == ResourceManager::getInstance().getSpriteDigest();
    if (replaying == 1)
        game.startPlayback(demo);
    else
        game.startRecording();
    new Menu;
    drawHUD();
    game.run(33);
    int status = 0;
    if (replaying == 1) {
        status = reportReplay(demo, title, same_sprites);
    } else {
        Demo recording = game.takeRecording();
        recordScore(&recording);
    }
    game.reraiseEndingSignal();
    return status;
}
#endif
