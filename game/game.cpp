#include "game/game.h"

#include "engine/Demo.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/LogManager.h"
#include "engine/ObjectList.h"
#include "engine/PrintableText.h"
#include "engine/ResourceManager.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/Menu.h"
#include "game/Player.h"
#include "game/ScoreTable.h"

#include <charconv>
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

void recordScore(Demo* p_demo) {
    // The world keeps its objects through the shut-down; a player among them means a game was
    // played, while quitting from the title leaves none and nothing to keep.
    const ViewObject* const p_score = findScoreCounter();
    const Player* const p_player = findPlayer();
    if (p_score == nullptr || p_player == nullptr)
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
    std::printf("%s\nScore %d, best %d\n", endingLine(*p_player), entry.score, best);
    std::fflush(stdout);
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
            std::fprintf(stderr, "kestrin: there is no game #%s in the table of best scores\n",
                         printableText(rank).c_str());
            return -1;
        }
        title = "#" + rank + " (" + table.getEntries()[index].date + ")";
        path = ScoreTable::demoFolder(SCORE_FILE) + "/" + table.demoName(index);
        if (table.readDemo(SCORE_FILE, index, demo, why) == DEMO_MISSING) {
            std::fprintf(stderr, "kestrin: game %s has no demo\n", title.c_str());
            return -1;
        }
    } else if (p_file != nullptr && *p_file != '\0') {
        path = p_file;
        title = printableText(path);
        Demo::read(path, demo, why);
    } else {
        return 0;
    }
    if (why.empty() && demo.gameName != GAME_NAME)
        why = "it is a demo of another game (" + printableText(demo.gameName) + ")";
    if (!why.empty()) {
        std::fprintf(stderr, "kestrin: cannot play %s: %s\n", printableText(path).c_str(),
                     why.c_str());
        return -1;
    }
    return 1;
}

int speedToPlay(double& speed) {
    speed = 1;
    const char* const p_text = std::getenv("KESTRIN_SPEED");
    if (p_text == nullptr)
        return 0;
    // Digits, then at most a point and more digits: no sign, exponent, name or hex, and the
    // same in every locale.
    const std::string text = p_text;
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "0" : text.substr(point + 1);
    const auto all_digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    double value = 0;
    if (all_digits(whole) && all_digits(fraction) &&
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed)
                .ptr == text.data() + text.size() &&
        value >= InputManager::MIN_SPEED && value <= InputManager::MAX_SPEED) {
        speed = value;
        return 0;
    }
    std::fprintf(stderr, "kestrin: --speed takes a number from 0.25 to 16, not '%s'\n",
                 printableText(text).c_str());
    return -1;
}

int reportReplay(const Demo& demo, const std::string& title, const std::string& differs) {
    const ViewObject* const p_score = findScoreCounter();
    const int score = p_score != nullptr ? p_score->getValue() : 0;
    const InputManager& input = InputManager::getInstance();
    const PlaybackState state = input.getPlaybackState();
    int status = 0;
    const GameManager& game = GameManager::getInstance();
    if (state == PLAYBACK_STOPPED || game.getEndingSignal() != 0 || game.hasLostTerminal()) {
        std::printf("Replay of %s ended early: score %d\n", title.c_str(), score);
    } else if (!differs.empty()) {
        std::printf("Replay of %s differs: %s\n", title.c_str(), differs.c_str());
        status = 1;
    } else if (state != PLAYBACK_FINISHED) {
        // The game came to its own end before the demo's last pass.
        std::printf("Replay of %s differs: the game ended at pass %lld, the demo at pass %lld\n",
                    title.c_str(), static_cast<long long>(input.getPassesRead()),
                    static_cast<long long>(demo.lastPass));
        status = 1;
    } else if (score != demo.score) {
        std::printf("Replay of %s differs: score %d, but the demo recorded %d (%s %s)\n",
                    title.c_str(), score, demo.score, printableText(demo.gameName).c_str(),
                    printableText(demo.gameVersion).c_str());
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
    // Asked by the launcher for the table of best scores: printed as the game reads it, with
    // no terminal taken over and no log written.
    const char* const p_shown_table = std::getenv("KESTRIN_SHOW_SCORES");
    if (p_shown_table != nullptr) {
        ScoreTable::show(p_shown_table);
        return 0;
    }
    // What the launcher asks to play, and at what speed, is read before the terminal is taken
    // over, so that a demo or a speed refused leaves it as it was.
    double speed = 1;
    if (speedToPlay(speed) != 0)
        return 1;
    Demo demo;
    std::string title;
    const int replaying = demoToPlay(demo, title);
    if (replaying < 0)
        return 1;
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
    // Every game is recorded from its first pass, the title's included. A replay that cannot
    // come out the same is still played, for the player to see, and said so at the end.
    std::string differs;
    if (replaying == 1)
        game.startPlayback(demo, differs, speed);
    else
        game.startRecording();
    new Menu;
    drawHUD();
    game.run(33);
    // The terminal is back: what is printed now starts on a row of its own.
    LogManager::getInstance().endOutputLine();
    reportUnloadedSprites(unloaded_sprites);
    int status = 0;
    if (replaying == 1) {
        status = reportReplay(demo, title, differs);
    } else {
        Demo recording = game.takeRecording();
        recordScore(&recording);
    }
    game.reraiseEndingSignal();
    // The terminal went away while hang-ups were ignored: the status a hang-up would give.
    return game.hasLostTerminal() ? 128 + SIGHUP : status;
}
#endif
