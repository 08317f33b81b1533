#include "GameTest.h"

#include "engine/Demo.h"
#include "engine/Digest.h"
#include "engine/EventMouse.h"
#include "engine/GraphicsManager.h"
#include "game/Menu.h"
#include "game/Player.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace gametest;

namespace {

// Folds every click it hears into the world's digest, so that a click delivered at another
// pass or cell shows.
struct ClickWatcher : Listener {
    std::int64_t clicks = 0;
    ClickWatcher() : Listener(MOUSE_EVENT) {}
    int eventHandler(Event* p_e) override {
        if (p_e->getType() != MOUSE_EVENT)
            return 0;
        const EventMouse* const p_mouse = static_cast<EventMouse*>(p_e);
        clicks = clicks * 1000003 + p_mouse->getMouseX() * 1000 + p_mouse->getMouseY() + 1;
        return 1;
    }
};

// Every object's type, position and sprite frame, and the counters' values.
std::uint64_t worldDigest() {
    Digest digest;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
        const Object* const p_o = li.currentObject();
        digest.add(p_o->getType());
        digest.add(p_o->getPosition().getX());
        digest.add(p_o->getPosition().getY());
        digest.add(p_o->getSpriteIndex());
        if (const ViewObject* const p_view = dynamic_cast<const ViewObject*>(p_o))
            digest.add(p_view->getValue());
        if (const ClickWatcher* const p_watcher = dynamic_cast<const ClickWatcher*>(p_o))
            digest.add(p_watcher->clicks);
    }
    return digest.value();
}

void emptyWorld() {
    WorldManager& world = WorldManager::getInstance();
    for (int round = 0; round < 10 && !world.getAllObjects().isEmpty(); round++) {
        const ObjectList all = world.getAllObjects();
        for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
            world.markForDelete(li.currentObject());
        world.update();
    }
}

// The game as the program starts it: the title and the score counter.
void startGame() {
    new ClickWatcher;
    new Menu;
    drawHUD();
}

// What the player does at a pass: bytes typed just before it, or a new size of the terminal.
struct Action {
    int pass;
    std::string bytes;
    int columns = 0;
    int rows = 0;
};

// The title passes, then play: walking, firing every weapon in every direction, a barrier,
// clicks and a resize of the terminal.
std::vector<Action> script() {
    std::vector<Action> actions = {
        {5, "x"},         {20, "p"},      {30, "\x1bOC"},
        {31, "\x1bOC"},   {33, "\x1bOB"}, {45, "\x1b[<0;13;8M\x1b[<0;13;8m"},
        {60, "", 60, 20}, {70, "2"},      {90, "\x1b[<0;3;4M\x1b[<0;3;4m"},
        {100, "3"},       {130, " "},     {150, "1"},
        {250, "2"}};
    const char* const facings[] = {"d", "s", "a", "w"};
    for (int pass_number = 36; pass_number < 390; pass_number += 3)
        if (pass_number % 5 != 0)
            actions.push_back({pass_number, facings[pass_number / 11 % 4]});
    std::sort(actions.begin(), actions.end(),
              [](const Action& a, const Action& b) { return a.pass < b.pass; });
    return actions;
}
const int PASSES = 400;

// Plays the passes, typing as planned (nothing when actions is empty), and keeps the world's
// digest after each.
std::vector<std::uint64_t> play(const std::vector<Action>& actions) {
    std::vector<std::uint64_t> digests;
    std::size_t next = 0;
    for (int pass_number = 0; pass_number < PASSES; pass_number++) {
        for (; next < actions.size() && actions[next].pass == pass_number; next++) {
            if (actions[next].columns > 0)
                headless::resize(actions[next].columns, actions[next].rows);
            else
                headless::type(actions[next].bytes);
        }
        // The player is kept alive, so that the game runs on to the end of the script.
        if (Player* const p_player = dynamic_cast<Player*>(lastOfType(std::string(PLAYER_TYPE))))
            p_player->setIsAlive(true);
        pass();
        digests.push_back(worldDigest());
    }
    return digests;
}

// Records the scripted game, keeping the world's digest after each pass in played if given.
Demo record(std::vector<std::uint64_t>* p_played = nullptr) {
    GameManager& game = GameManager::getInstance();
    game.startRecording();
    startGame();
    const std::vector<std::uint64_t> digests = play(script());
    if (p_played != nullptr)
        *p_played = digests;
    Demo demo = game.takeRecording();
    demo.gameName = GAME_NAME;
    demo.gameVersion = GAME_VERSION;
    demo.score = findScoreCounter()->getValue();
    emptyWorld();
    return demo;
}

// Everything read from the descriptor until its other end is closed; the descriptor is closed.
std::string readToEnd(int fd) {
    std::FILE* const p_in = fdopen(fd, "rb");
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, p_in)) > 0;)
        bytes.append(chunk, got);
    std::fclose(p_in);
    return bytes;
}

void writeAndClose(int fd, const std::string& bytes) {
    std::FILE* const p_out = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), p_out);
    std::fclose(p_out);
}

// What a replay on a screen of its own came to: whether it started as the demo asked and on
// that screen, how its playback stands, its score and the world's digest after every pass.
struct HeadlessReplay {
    std::uint64_t started = 0;
    std::uint64_t headless = 0;
    std::uint64_t state = PLAYBACK_OFF;
    std::uint64_t score = 0;
    std::vector<std::uint64_t> digests;
};

// In a child forked before any manager exists, since a process has one screen: plays the demo
// its parent sends, on a screen of its own of the demo's size with no terminal read and no wait
// between passes, as a check plays one, and sends back what came of it.
[[noreturn]] void replayHeadless(int demo_fd, int result_fd, const char* p_term,
                                 HeadlessSwap swap) {
    Demo demo;
    std::string why;
    std::vector<std::uint64_t> result;
    // A log of its own, beside its parent's.
    const std::string folder = std::string("headless-") + p_term;
    if (Demo::decode(readToEnd(demo_fd), demo, why) == 0 && mkdir(folder.c_str(), 0700) == 0 &&
        chdir(folder.c_str()) == 0) {
        GraphicsManager::useHeadlessScreen(demo.columns, demo.rows, p_term, swap);
        startWithSprites();
        GameManager& game = GameManager::getInstance();
        const int started = game.startPlayback(demo, why, InputManager::UNPACED, NO_CONTROLS);
        startGame();
        const std::vector<std::uint64_t> digests = play({});
        result = {started == 0, GraphicsManager::getInstance().isHeadless(),
                  InputManager::getInstance().getPlaybackState(),
                  static_cast<std::uint64_t>(findScoreCounter()->getValue())};
        result.insert(result.end(), digests.begin(), digests.end());
    }
    writeAndClose(result_fd, std::string(reinterpret_cast<const char*>(result.data()),
                                         result.size() * sizeof(std::uint64_t)));
    _exit(0);
}

struct HeadlessChild {
    pid_t pid;
    int demoFd;
    int resultFd;
};

// The pipes of the children started before it are closed in the new one, so that each child's
// demo ends when its parent closes its own end.
HeadlessChild startHeadlessChild(const char* p_term, HeadlessSwap swap,
                                 const std::vector<HeadlessChild>& earlier) {
    int demo_pipe[2];
    int result_pipe[2];
    if (pipe(demo_pipe) != 0 || pipe(result_pipe) != 0)
        std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const HeadlessChild& sibling : earlier) {
            close(sibling.demoFd);
            close(sibling.resultFd);
        }
        close(demo_pipe[1]);
        close(result_pipe[0]);
        replayHeadless(demo_pipe[0], result_pipe[1], p_term, swap);
    }
    close(demo_pipe[0]);
    close(result_pipe[1]);
    return {pid, demo_pipe[1], result_pipe[0]};
}

void finishHeadlessChild(const HeadlessChild& child, const Demo& demo, HeadlessReplay& replay) {
    writeAndClose(child.demoFd, demo.encode());
    const std::string bytes = readToEnd(child.resultFd);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended badly";
    std::vector<std::uint64_t> result(bytes.size() / sizeof(std::uint64_t));
    bytes.copy(reinterpret_cast<char*>(result.data()), result.size() * sizeof(std::uint64_t));
    ASSERT_GE(result.size(), 4u) << "the child could not play the demo";
    replay = {result[0], result[1], result[2], result[3], {}};
    replay.digests.assign(result.begin() + 4, result.end());
}

} // namespace

TEST(Replay, APlayedGameIsPlayedBackTheSameAtEveryPass) {
    startWithSprites();
    GameManager& game = GameManager::getInstance();
    // A seed of its own, so that the game met is the same every time.
    game.startUp(20);
    game.startRecording();
    startGame();
    const std::vector<std::uint64_t> played = play(script());
    const Demo recorded = game.takeRecording();
    EXPECT_EQ(recorded.lastPass, PASSES);
    EXPECT_EQ(recorded.columns, 80);
    EXPECT_EQ(recorded.rows, 24);
    EXPECT_EQ(recorded.spriteDigest, ResourceManager::getInstance().getSpriteDigest());
    EXPECT_GT(findScoreCounter()->getValue(), 20) << "zombies were destroyed";
    emptyWorld();

    // Through the file, in a terminal of another size, with keys typed that go nowhere.
    std::string why;
    ASSERT_EQ(recorded.write("played.demo", why), 0) << why;
    Demo demo;
    ASSERT_EQ(Demo::read("played.demo", demo, why), 0) << why;
    headless::resize(50, 30);
    ASSERT_EQ(game.startPlayback(demo, why), 0) << why;
    EXPECT_EQ(GraphicsManager::getInstance().getHorizontal(), 80);
    EXPECT_EQ(GraphicsManager::getInstance().getVertical(), 24);
    EXPECT_EQ(WorldManager::getInstance().getBoundary().getHorizontal(), 80);
    startGame();
    const std::vector<std::uint64_t> replayed =
        play({{10, "p"}, {50, "\x1bOA"}, {80, "", 70, 22}, {200, "x"}});
    ASSERT_EQ(replayed.size(), played.size());
    for (std::size_t i = 0; i < played.size(); i++)
        ASSERT_EQ(replayed[i], played[i]) << "at pass " << i;
    EXPECT_EQ(InputManager::getInstance().getPlaybackState(), PLAYBACK_FINISHED);
    // Drawing is cut to the real terminal.
    EXPECT_EQ(headless::columnsOf(headless::SENT), 70);
}

// Plays a recording back until the key is typed halfway through it.
static PlaybackState stateAfterTyping(const char* p_key) {
    startWithSprites();
    const Demo demo = record();
    std::string why;
    EXPECT_EQ(GameManager::getInstance().startPlayback(demo, why), 0) << why;
    startGame();
    InputManager& input = InputManager::getInstance();
    for (int i = 0; i < 50; i++)
        pass();
    EXPECT_EQ(input.getPlaybackState(), PLAYBACK_RUNNING);
    headless::type(p_key);
    for (int i = 0; i < 3 && input.getPlaybackState() == PLAYBACK_RUNNING; i++)
        pass();
    return input.getPlaybackState();
}

TEST(Replay, QEndsAPlaybackEarly) { EXPECT_EQ(stateAfterTyping("q"), PLAYBACK_STOPPED); }

TEST(Replay, EscapeEndsAPlaybackEarly) { EXPECT_EQ(stateAfterTyping("\x1b"), PLAYBACK_STOPPED); }

// Games the real program recorded, played back in this build, whatever its compiler and
// sanitizers, in a terminal of 80 x 24: the same game to the same score. One was kept at 120 x 40
// in the format's first version, without the generator's fingerprint; the other has keys that
// xterm-256color's description adds above curses' standard ones (Ctrl+Up, Alt+Up and others).
TEST(Replay, DemosOfTheRealGamePlayToTheirScoresInEveryBuild) {
    startWithSprites();
    const struct {
        const char* file;
        bool fingerprinted;
        const char* ending;
    } cases[] = {
        {"caught-by-a-zombie-at-120x40.demo", false, "caught by a zombie"},
        {"extended-keys-given-up.demo", true, "given up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Demo demo;
        std::string why;
        ASSERT_EQ(
            Demo::read(std::string(KESTRIN_DATA_DIR) + "/../fuzz/demo-corpus/" + c.file, demo, why),
            0)
            << why;
        EXPECT_EQ(demo.randomFingerprint != 0, c.fingerprinted);
        ASSERT_EQ(GameManager::getInstance().startPlayback(demo, why), 0) << why;
        startGame();
        InputManager& input = InputManager::getInstance();
        std::int64_t passes = 0;
        for (; input.getPlaybackState() == PLAYBACK_RUNNING; passes++)
            pass();
        EXPECT_EQ(passes, demo.lastPass);
        EXPECT_EQ(countOfType("Gameover"), 1) << "the game ended as recorded, " << c.ending;
        EXPECT_EQ(findScoreCounter()->getValue(), demo.score);
        emptyWorld();
    }
}

// What a demo keeps of the C library's random(): the same seed gives the same fingerprint, and
// taking it leaves the generator where the seed puts it, so that the game's draws are the same.
TEST(Replay, TheGeneratorsFingerprintFollowsTheSeedAndChangesNoDraw) {
    startWithSprites();
    GameManager& game = GameManager::getInstance();
    const auto fingerprintAndFirstDraw = [&game](long seed) {
        game.startUp(seed);
        game.startRecording();
        const long draw = random();
        return std::make_pair(game.takeRecording().randomFingerprint, draw);
    };
    const auto first = fingerprintAndFirstDraw(20);
    EXPECT_NE(first.first, 0u);
    EXPECT_EQ(fingerprintAndFirstDraw(20), first);
    EXPECT_NE(fingerprintAndFirstDraw(21).first, first.first);
    srandom(20);
    EXPECT_EQ(random(), first.second);
}

// After a replay played through, its one line and status, for every way it can differ from the
// demo it played.
TEST(Replay, SaysHowAReplayDiffersFromItsDemo) {
    startWithSprites();
    GameManager& game = GameManager::getInstance();
    game.startUp(20);
    const Demo recorded = record();
    const std::string score = std::to_string(recorded.score);
    struct Case {
        const char* name;
        void (*change)(Demo& demo);
        std::string line;
        int status;
    };
    const Case cases[] = {
        {"the same game", [](Demo&) {}, "Replay of #1: score " + score, 0},
        {"another C library", [](Demo& demo) { demo.randomFingerprint ^= 1; },
         "Replay of #1 differs: recorded with another C library's random numbers", 1},
        {"a demo of the first version", [](Demo& demo) { demo.randomFingerprint = 0; },
         "Replay of #1: score " + score, 0},
        {"other sprites", [](Demo& demo) { demo.spriteDigest ^= 1; },
         "Replay of #1 differs: the sprite files are not those it was recorded with", 1},
        // The loop of a replay ends with its game; here the passes played stop at the end of
        // the game recorded.
        {"a game that ends first", [](Demo& demo) { demo.lastPass += 50; },
         "Replay of #1 differs: the game ended at pass 400, the demo at pass 450", 1},
        {"another score", [](Demo& demo) { demo.score += 5; },
         "Replay of #1 differs: score " + score + ", but the demo recorded " +
             std::to_string(recorded.score + 5) + " (kestrin " + GAME_VERSION + ")",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Demo demo = recorded;
        c.change(demo);
        std::string differs;
        const int started = game.startPlayback(demo, differs);
        EXPECT_EQ(started, differs.empty() ? 0 : -1);
        startGame();
        play({});
        testing::internal::CaptureStdout();
        EXPECT_EQ(reportReplay(demo, "#1", differs), c.status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line + "\n");
        emptyWorld();
    }
}

// Only the pace of a playback is in its watcher's hands: paused, no pass runs and the world
// stands still; at any speed every pass is the one played.
TEST(Replay, PausesAndSpeedChangesLeaveEveryPassAsPlayed) {
    startWithSprites();
    GameManager& game = GameManager::getInstance();
    game.startUp(20);
    std::vector<std::uint64_t> played;
    const Demo demo = record(&played);

    std::string why;
    ASSERT_EQ(game.startPlayback(demo, why), 0) << why;
    startGame();
    InputManager& input = InputManager::getInstance();
    // Typed before the loop's call of that number: pauses and speed changes, and while paused
    // a key that goes nowhere.
    const std::vector<Action> controls = {{10, "+"}, {12, "+"}, {30, " "},  {33, "-"},  {36, "x"},
                                          {40, " "}, {50, "-"}, {200, " "}, {201, "+"}, {202, " "}};
    std::vector<std::uint64_t> replayed;
    int paused_calls = 0;
    std::size_t next = 0;
    for (int call = 0; call < 2 * PASSES && input.getPlaybackState() == PLAYBACK_RUNNING; call++) {
        for (; next < controls.size() && controls[next].pass == call; next++)
            headless::type(controls[next].bytes);
        if (Player* const p_player = dynamic_cast<Player*>(lastOfType(std::string(PLAYER_TYPE))))
            p_player->setIsAlive(true);
        const bool paused = input.isPaused();
        const std::uint64_t before = worldDigest();
        pass();
        if (paused) {
            paused_calls++;
            ASSERT_EQ(worldDigest(), before) << "at call " << call;
        } else {
            replayed.push_back(worldDigest());
        }
    }
    EXPECT_EQ(paused_calls, 12);
    EXPECT_EQ(replayed, played);
    EXPECT_EQ(input.getPlaybackState(), PLAYBACK_FINISHED);
    EXPECT_EQ(input.getSpeed(), 2);
    EXPECT_EQ(findScoreCounter()->getValue(), demo.score);
}

TEST(Replay, APausedPlaybackShowsItsLastFrameAgainAfterAResize) {
    startWithSprites();
    const Demo demo = record();
    std::string why;
    ASSERT_EQ(GameManager::getInstance().startPlayback(demo, why), 0) << why;
    startGame();
    for (int i = 0; i < 50; i++)
        pass();
    headless::type(" ");
    pass();
    std::vector<std::string> shown;
    for (int y = 0; y < 20; y++) {
        std::string row;
        for (int x = 0; x < 60; x++)
            row += headless::charAt(x, y, headless::SENT);
        shown.push_back(row);
    }
    headless::resize(60, 20);
    pass();
    EXPECT_TRUE(InputManager::getInstance().isPaused());
    EXPECT_FALSE(headless::repaintPending());
    for (int y = 0; y < 20; y++) {
        std::string row;
        for (int x = 0; x < 60; x++)
            row += headless::charAt(x, y, headless::SENT);
        EXPECT_EQ(row, shown[static_cast<std::size_t>(y)]) << "row " << y;
    }
}

// A check's replay, with no terminal and no wait between passes, on a screen of its own that
// curses draws into without a terminal to show it, meets the game as played at every pass:
// drawing advances the sprites' frames there as on the terminal, whether the screen only
// erases what was drawn or is refreshed too, for a terminal type with or without colours.
TEST(Replay, AnUnpacedReplayOnAScreenOfItsOwnMeetsThePlayedGameAtEveryPass) {
    const struct {
        const char* term;
        HeadlessSwap swap;
    } cases[] = {{"xterm-256color", SWAP_ERASES_ONLY}, {"vt100", SWAP_REFRESHES}};
    std::vector<HeadlessChild> children;
    for (const auto& c : cases)
        children.push_back(startHeadlessChild(c.term, c.swap, children));

    startWithSprites();
    GameManager& game = GameManager::getInstance();
    game.startUp(20);
    std::vector<std::uint64_t> played;
    const Demo demo = record(&played);
    EXPECT_GT(demo.score, 20) << "zombies were destroyed";

    for (std::size_t i = 0; i < children.size(); i++) {
        SCOPED_TRACE(cases[i].term);
        HeadlessReplay replay;
        ASSERT_NO_FATAL_FAILURE(finishHeadlessChild(children[i], demo, replay));
        EXPECT_EQ(replay.started, 1u);
        EXPECT_EQ(replay.headless, 1u);
        EXPECT_EQ(replay.state, static_cast<std::uint64_t>(PLAYBACK_FINISHED));
        EXPECT_EQ(replay.score, static_cast<std::uint64_t>(demo.score));
        ASSERT_EQ(replay.digests.size(), played.size());
        for (std::size_t pass_number = 0; pass_number < played.size(); pass_number++)
            ASSERT_EQ(replay.digests[pass_number], played[pass_number])
                << "at pass " << pass_number;
    }
}
