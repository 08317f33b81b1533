#include "game/game.h"

#include "engine/Asciicast.h"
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
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Whether the launcher asks for the variable's setting, as demoToPlay() reads it.
bool asked(const char* p_name) {
    const char* const p_value = std::getenv(p_name);
    return p_value != nullptr && *p_value != '\0';
}

// How a playback that came to its end early differs, in the words of a replay's last line.
std::string endedBefore(const Demo& demo) {
    return "the game ended at pass " + std::to_string(InputManager::getInstance().getPassesRead()) +
           ", the demo at pass " + std::to_string(demo.lastPass);
}

// The terminal type of a check's screen, which nothing is sent to: any type curses knows.
const char* const CHECK_TERM = "xterm-256color";

// Starts the managers on a screen of the demo's size and of that terminal type, which no
// terminal shows and nothing reads, loads the sprites and plays the demo from the next pass on
// with no pace: differs says why it cannot come out the same, as GameManager::startPlayback
// does. -1 after the screen's refusal on standard error.
int startHeadless(const Demo& demo, const std::string& term, HeadlessSwap swap,
                  std::string& differs) {
    LogManager::useFileName(CHECK_LOG);
    GraphicsManager::useHeadlessScreen(demo.columns, demo.rows, term, swap);
    GameManager& game = GameManager::getInstance();
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    if (!graphics.isStarted()) {
        std::fprintf(stderr, "kestrin: %s\n", graphics.getStartUpFailure().c_str());
        return -1;
    }
    loadSprites();
    game.startPlayback(demo, differs, InputManager::UNPACED, NO_CONTROLS);
    return 0;
}

// The score a demo must play to: its entry's, which the table shows, when it is asked for by
// rank; else the one it recorded.
int claimedScore(const Demo& demo) {
    if (!asked("KESTRIN_DEMO_RANK"))
        return demo.score;
    const std::string rank = std::getenv("KESTRIN_DEMO_RANK");
    ScoreTable table;
    table.load(SCORE_FILE);
    for (std::size_t i = 0; i < table.getEntries().size(); i++)
        if (rank == std::to_string(i + 1))
            return table.getEntries()[i].score;
    return demo.score;
}

// After a playback started with nothing against it, how it differs from the score it must play
// to; empty when it played to it.
std::string playedDifference(const Demo& demo, int claimed) {
    if (InputManager::getInstance().getPlaybackState() != PLAYBACK_FINISHED)
        return "differs: " + endedBefore(demo);
    const ViewObject* const p_score = findScoreCounter();
    const int score = p_score != nullptr ? p_score->getValue() : 0;
    if (score != claimed)
        return "differs (plays to " + std::to_string(score) + ")";
    return "";
}

// Whether the entry at the index has a file of its demo, readable or not.
bool demoKept(const ScoreTable& table, std::size_t index) {
    struct stat status;
    const std::string path = ScoreTable::demoFolder(SCORE_FILE) + "/" + table.demoName(index);
    return stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// An export as its passes go: each pass's bytes added to the recording, and the recording
// written out whenever it holds this much, so that a long game costs little memory.
const std::size_t EXPORT_BATCH = 64 * 1024;

struct CastOutput {
    std::FILE* p_out;
    Asciicast cast;
    std::string sent;
    // Why the export failed, empty while it has not.
    std::string failure;

    int flush() {
        const std::string& text = cast.getText();
        if (std::fwrite(text.data(), 1, text.size(), p_out) != text.size() ||
            std::fflush(p_out) != 0) {
            failure = std::strerror(errno);
            return -1;
        }
        cast.getText().clear();
        return 0;
    }

    void afterPass() {
        sent.clear();
        if (GraphicsManager::getInstance().takeSentBytes(sent) != 0)
            failure = "what the screen was sent could not be read back";
        else
            cast.addPass(InputManager::getInstance().getPassesRead(), sent);
        if (failure.empty() && cast.getText().size() >= EXPORT_BATCH)
            flush();
        GameManager::getInstance().setGameOver(!failure.empty());
    }
};

// The recording's title: the game, the demo as a player knows it (its rank and day, or the
// name of its file) and the score it must play to.
std::string castTitle(const std::string& title, int claimed) {
    std::string name = title;
    if (!asked("KESTRIN_DEMO_RANK")) {
        const std::string path = std::getenv("KESTRIN_DEMO");
        name = printableText(path.substr(path.rfind('/') + 1));
    }
    return "Kestrin " + name + " score " + std::to_string(claimed);
}

// Plays the demo headless into the file, in the world `p_start` makes: 0, or -1 after one
// line on standard error.
int playExport(const Demo& demo, const std::string& title, std::FILE* p_out,
               const std::string& shown_out, void (*p_start)()) {
    const char* const p_term = std::getenv("KESTRIN_TERM");
    const std::string term = p_term != nullptr ? p_term : EXPORT_TERM;
    std::string differs;
    if (startHeadless(demo, term, SWAP_REFRESHES, differs) != 0)
        return -1;
    GameManager& game = GameManager::getInstance();
    const int claimed = claimedScore(demo);
    // Another game than the one recorded would be shared under its name and score.
    if (!differs.empty()) {
        game.shutDown();
        std::fprintf(stderr, "kestrin: cannot export %s: it differs: %s\n", title.c_str(),
                     differs.c_str());
        return -1;
    }
    p_start();
    CastOutput output{p_out, Asciicast(demo.columns, demo.rows, castTitle(title, claimed), term),
                      std::string(), std::string()};
    // What curses sent to set the screen up shows nothing of the game: the recording's own
    // prologue stands in for it.
    GraphicsManager::getInstance().discardSentBytes();
    game.setAfterPass([&output] { output.afterPass(); });
    game.run(33);
    game.setAfterPass(nullptr);
    if (game.getEndingSignal() != 0)
        return -1;
    if (output.failure.empty())
        output.flush();
    if (!output.failure.empty()) {
        std::fprintf(stderr, "kestrin: cannot export to %s: %s\n", shown_out.c_str(),
                     output.failure.c_str());
        return -1;
    }
    const std::string difference = playedDifference(demo, claimed);
    if (!difference.empty()) {
        std::fprintf(stderr, "kestrin: cannot export %s: it %s\n", title.c_str(),
                     difference.c_str());
        return -1;
    }
    return 0;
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

void startWorld() {
    new Menu;
    drawHUD();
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
        if (Demo::read(path, demo, why) == 0)
            why = otherGame(demo);
    } else {
        return 0;
    }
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
        std::printf("Replay of %s differs: %s\n", title.c_str(), endedBefore(demo).c_str());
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

int checkDemo(void (*p_start)()) {
    Demo demo;
    std::string title;
    if (demoToPlay(demo, title) != 1)
        return 1;
    std::string differs;
    if (startHeadless(demo, CHECK_TERM, SWAP_ERASES_ONLY, differs) != 0)
        return 1;
    GameManager& game = GameManager::getInstance();
    // With other numbers or other sprites it cannot come out the same: nothing to play.
    if (differs.empty()) {
        p_start();
        game.run(33);
    } else {
        game.shutDown();
    }
    game.reraiseEndingSignal();
    const int claimed = claimedScore(demo);
    const std::string difference =
        differs.empty() ? playedDifference(demo, claimed) : "differs: " + differs;
    std::printf("%s score %d: %s\n", title.c_str(), claimed,
                difference.empty() ? "plays to its score" : difference.c_str());
    std::fflush(stdout);
    return difference.empty() ? 0 : 1;
}

int checkDemos() {
    if (asked("KESTRIN_DEMO_RANK") || asked("KESTRIN_DEMO"))
        return checkDemo();
    ScoreTable table;
    table.load(SCORE_FILE);
    if (table.getEntries().empty()) {
        ScoreTable::show(SCORE_FILE);
        return 0;
    }
    // The managers start once a process, and a demo is played from a fresh world: each demo in
    // a child of its own, one after the other so that their lines come in the table's order.
    int status = 0;
    for (std::size_t i = 0; i < table.getEntries().size(); i++) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            setenv("KESTRIN_DEMO_RANK", std::to_string(i + 1).c_str(), 1);
            std::exit(checkDemo());
        }
        int child_status = 0;
        pid_t waited = -1;
        while (child > 0 && (waited = waitpid(child, &child_status, 0)) < 0 && errno == EINTR) {
        }
        if (waited != child) {
            std::fprintf(stderr, "kestrin: cannot check game #%zu: %s\n", i + 1,
                         std::strerror(errno));
            return 1;
        }
        // A check ended by a signal ends the checks by it too, so that their caller sees why.
        if (WIFSIGNALED(child_status)) {
            std::signal(WTERMSIG(child_status), SIG_DFL);
            std::raise(WTERMSIG(child_status));
            return 128 + WTERMSIG(child_status);
        }
        if (WEXITSTATUS(child_status) != 0 && demoKept(table, i))
            status = 1;
    }
    return status;
}

int exportDemo(const std::string& out, void (*p_start)()) {
    Demo demo;
    std::string title;
    const int asked_for = demoToPlay(demo, title);
    if (asked_for == 0)
        std::fprintf(stderr, "kestrin: an export needs a demo, by its rank or its file\n");
    if (asked_for != 1)
        return 1;
    const bool to_output = out == "-";
    const std::string shown_out = printableText(out);
    // Never over a file that is there already, through a link or into a FIFO. Standard output
    // carries the recording alone: what else the program would print there (the log's own
    // complaints) goes to standard error instead.
    const int fd =
        to_output ? dup(STDOUT_FILENO)
                  : open(out.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666);
    std::FILE* const p_out = fd >= 0 && (!to_output || dup2(STDERR_FILENO, STDOUT_FILENO) >= 0)
                                 ? fdopen(fd, "w")
                                 : nullptr;
    if (p_out == nullptr) {
        std::fprintf(stderr, "kestrin: cannot export to %s: %s\n", shown_out.c_str(),
                     std::strerror(errno));
        if (fd >= 0)
            close(fd);
        if (fd >= 0 && !to_output)
            unlink(out.c_str());
        return 1;
    }
    int result = playExport(demo, title, p_out, shown_out, p_start);
    if (std::fclose(p_out) != 0 && result == 0) {
        std::fprintf(stderr, "kestrin: cannot export to %s: %s\n", shown_out.c_str(),
                     std::strerror(errno));
        result = -1;
    }
    // A recording refused or cut short is none.
    if (result != 0 && !to_output)
        unlink(out.c_str());
    GameManager::getInstance().reraiseEndingSignal();
    return result == 0 ? 0 : 1;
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
    // Asked to check or export demos, which are played with no terminal at all and log beside
    // the player's log rather than over it.
    if (std::getenv("KESTRIN_CHECK") != nullptr)
        return checkDemos();
    const char* const p_export = std::getenv("KESTRIN_EXPORT");
    if (p_export != nullptr)
        return exportDemo(p_export);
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
    startWorld();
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
