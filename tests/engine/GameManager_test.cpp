/*
 * Runs the real game loop on a headless terminal and checks its start-up, pacing, ways of ending
 * and shut-down. Small objects hear the loop's events and note them in one shared trace, while a
 * hook in Stepper lets a test act in the middle of a chosen pass: end the game, raise a signal or
 * hang up the terminal. Once run returns, the test compares the trace, the log, the time taken and
 * the state the managers were left in. The trace, the log and the managers are shared by the whole
 * process, so each test counts on finding them fresh.
 */
#include "engine/Demo.h"
#include "engine/EventKeyboard.h"
#include "engine/EventStep.h"
#include "engine/EventView.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "engine/Utility.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The messages of the log so far, after checking that every line starts with its time stamp.
std::vector<std::string> logMessages() {
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. A bad stamp fails the test, but the messages still come back.
    EXPECT_EQ(inspect::unstampedLogLines(), std::vector<std::string>());
    return inspect::logLines();
}

// Counts messages that are equal as a whole; one that merely contains the text is not counted.
long countOf(const std::vector<std::string>& messages, const std::string& message) {
    return std::count(messages.begin(), messages.end(), message);
}

// The size in it is that of the terminal a test gets without asking for another, so a test that
// opens its own size cannot compare with this list.
const std::vector<std::string> START_UP_LINES = {
    "start up",
    "LogManager started",
    "WorldManager started",
    "getmaxyx: (X: 80, Y: 24)",
    "GraphicsManager started",
    "InputManager Started",
    "The ResourceManager has started!",
    "ResourceManager started",
};

// The managers stop in the reverse of the order they started in. The log manager goes last, as the
// others' lines still have to be written.
const std::vector<std::string> SHUT_DOWN_LINES = {
    "GameManager::shutDown: started shutting down",
    "GameManager::shutDown: shut down resource manager",
    "GameManager::shutDown: shut down input manager",
    "GameManager::shutDown: shut down graphics manager",
    "GameManager::shutDown: shut down world manager",
    "GameManager::shutDown: about to shut down log manager",
    "LogManager::shutdown",
};

// What happened in the passes, in order, across all the objects below.
std::vector<std::string> trace;

// Counts the step events and lets a test act at a given pass.
struct Stepper : Object {
    // Raised before the hook runs, so the first pass is 1 and not 0.
    int steps = 0;
    // May be left empty; calling an empty std::function would throw, hence the test before the
    // call.
    std::function<void(int)> atStep;
    Stepper() { registerInterest(std::string(STEP_EVENT)); }
    int eventHandler(Event* p_e) override {
        if (p_e->getType() != STEP_EVENT)
            return 0;
        steps++;
        // Noted before the hook, so that whatever the hook sets off comes after its step in the
        // trace.
        trace.push_back("step " + intToString(steps));
        if (atStep)
            atStep(steps);
        return 1;
    }
    void draw() override {}
};

// Ends the game in the pass given.
struct Ender : Stepper {
    explicit Ender(int last_pass) {
        // Copies last_pass, since the parameter is gone by the time the loop calls this.
        atStep = [last_pass](int pass) {
            if (pass == last_pass)
                GameManager::getInstance().setGameOver(true);
        };
    }
};

struct KeyWatcher : Object {
    KeyWatcher() { registerInterest(std::string(KEYBOARD_EVENT)); }
    int eventHandler(Event* p_e) override {
        if (p_e->getType() != KEYBOARD_EVENT)
            return 0;
        // The cast to EventKeyboard holds because other types have been turned away above.
        trace.push_back(std::string("key ") +
                        static_cast<char>(static_cast<EventKeyboard*>(p_e)->getKey()));
        return 1;
    }
    void draw() override {}
};

struct Doomed : Object {
    // Marks the moment of deletion, so that the trace can place it between the other parts of a
    // pass.
    ~Doomed() override { trace.push_back("deleted"); }
    void draw() override {}
};

// Draws an X at the top-left cell every pass.
struct Drawer : Object {
    int passes = 0;
    void draw() override {
        passes++;
        GraphicsManager::getInstance().drawCh(Position(0, 0), 'X', 0);
        // Reads the cell back at once, before the swap erases it. An X in the trace therefore
        // means that the drawing reached the screen's buffer in that pass.
        trace.push_back("draw " + intToString(passes) + " " + headless::charAt(0, 0));
    }
};

struct ViewListener : Object {
    int views = 0;
    ViewListener() { registerInterest(std::string(VIEW_EVENT)); }
    int eventHandler(Event* p_e) override {
        // The comparison adds 1 for a view event and 0 for another.
        views += p_e->getType() == VIEW_EVENT;
        return 1;
    }
    void draw() override {}
};

void expectBox(Box box, int horizontal, int vertical) {
    EXPECT_EQ(box.getCorner().getX(), 0);
    EXPECT_EQ(box.getCorner().getY(), 0);
    EXPECT_EQ(box.getHorizontal(), horizontal);
    EXPECT_EQ(box.getVertical(), vertical);
}

} // namespace

TEST(GameManager, StartUpLogsEachManagerInOrderIntoAFreshLog) {
    {
        // The inner block closes the file, and so flushes the line, before start-up opens the log.
        // The line carries no time stamp, so a log that was appended to would fail both the stamp
        // check and the comparison.
        std::ofstream earlier("kestrin.log");
        earlier << "a line from an earlier run\n";
    }
    GameManager::getInstance();
    EXPECT_EQ(logMessages(), START_UP_LINES);
    EXPECT_TRUE(GraphicsManager::getInstance().isStarted());
    expectBox(WorldManager::getInstance().getBoundary(), 80, 24);
    expectBox(WorldManager::getInstance().getView(), 80, 24);
}

TEST(GameManager, StartUpSizesTheWorldToTheTerminal) {
    // Has to come before the first getInstance, because start-up is when the size is read and
    // handed to the world.
    headless::open(100, 30);
    GameManager::getInstance();
    EXPECT_EQ(countOf(logMessages(), "getmaxyx: (X: 100, Y: 30)"), 1);
    expectBox(WorldManager::getInstance().getBoundary(), 100, 30);
    expectBox(WorldManager::getInstance().getView(), 100, 30);
}

TEST(GameManager, SeedsTheGeneratorWithTheCalendarTime) {
    const std::time_t before = std::time(nullptr);
    GameManager::getInstance();
    const std::time_t after = std::time(nullptr);
    // Drawn before the loop, which reseeds the generator. It is the first number after start-up,
    // so it equals the first one drawn after srandom with the same seed.
    const long drawn = random();
    bool seeded_with_time = false;
    // The second may turn while the game starts. With before at 100 and after at 101, both seeds
    // are tried and either will do.
    for (std::time_t t = before; t <= after; t++) {
        srandom(static_cast<unsigned int>(t));
        seeded_with_time = seeded_with_time || random() == drawn;
    }
    EXPECT_TRUE(seeded_with_time);
}

TEST(GameManager, FrameTimeIsThirtyThreeUntilRunReplacesIt) {
    GameManager& game = GameManager::getInstance();
    EXPECT_EQ(game.getFrameTime(), 33);
    // Ends the loop in its first pass; without it run would not return.
    Ender ender(1);
    game.run(7);
    EXPECT_EQ(game.getFrameTime(), 7);
}

TEST(GameManager, GameOverLetsThePassFinishThenShutsDown) {
    GameManager& game = GameManager::getInstance();
    WorldManager& world = WorldManager::getInstance();
    Stepper stepper;
    KeyWatcher watcher;
    ViewListener listener;
    // On the heap because the world deletes it. The other objects live on the stack and must not
    // be marked for deletion.
    Doomed* const p_doomed = new Doomed;
    Drawer drawer;
    stepper.atStep = [&](int pass) {
        if (pass != 3)
            return;
        // Comes first in the hook on purpose of the check: the key and the deletion that follow it
        // must still be dealt with in this pass.
        game.setGameOver(true);
        headless::type("k");
        world.markForDelete(p_doomed);
    };

    const int frame_time = 20;
    const auto started = std::chrono::steady_clock::now();
    game.run(frame_time);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);

    // The last pass still reads input, deletes, draws and swaps (which erases the X).
    const std::vector<std::string> expected = {"step 1", "draw 1 X", "step 2",  "draw 2 X",
                                               "step 3", "key k",    "deleted", "draw 3 X"};
    // Fixes the order inside a pass: step events, then input, then deletions, then drawing.
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(headless::charAt(0, 0), ' ');
    // Every pass slept out its frame, the last one included; stamps are cut to whole
    // milliseconds, hence the slack.
    EXPECT_GE(elapsed.count(), 3 * (frame_time - 1));

    const std::vector<std::string> messages = logMessages();
    // Guards the subtraction below, which with fewer messages would point before the start of the
    // vector.
    ASSERT_GE(messages.size(), SHUT_DOWN_LINES.size());
    EXPECT_EQ(std::vector<std::string>(messages.end() - SHUT_DOWN_LINES.size(), messages.end()),
              SHUT_DOWN_LINES);
    EXPECT_EQ(countOf(messages, "LogManager::shutdown"), 1);

    // The world keeps its objects but not its registry; the game manager keeps its registry.
    EXPECT_EQ(world.getAllObjects().getCount(), 4);
    // Four of the five objects are left, the deleted one being gone. The listener asked for view
    // events but hears none now, as the world has dropped its registrations.
    EventView view("Score", 1, true);
    world.onEvent(&view);
    EXPECT_EQ(listener.views, 0);
    EventStep step;
    // The loop made three steps and this event makes the fourth. The hook runs too, with 4, and
    // returns at once.
    game.onEvent(&step);
    EXPECT_EQ(stepper.steps, 4);
}

TEST(GameManager, SetGameOverFalseNeverUndoesTrue) {
    GameManager& game = GameManager::getInstance();
    Stepper stepper;
    stepper.atStep = [&](int pass) {
        if (pass == 2)
            game.setGameOver(true);
        // Runs in each pass, and in pass 2 straight after the true. If false took effect, the loop
        // would go on to pass 3 and find nothing there to end it.
        game.setGameOver(false);
    };
    game.run(1);
    EXPECT_EQ(stepper.steps, 2);
}

TEST(GameManager, OverrunningPassLogsTakingTooLong) {
    GameManager& game = GameManager::getInstance();
    Ender ender(2);
    Stepper sleeper;
    // Each of the two passes takes at least 20 ms against a frame time of 1 ms, so each writes the
    // line once.
    sleeper.atStep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    game.run(1);
    EXPECT_EQ(countOf(logMessages(), "Taking too long"), 2);
}

TEST(GameManager, PassWithinFrameTimeSleepsAndLogsNothing) {
    GameManager& game = GameManager::getInstance();
    Ender ender(1);
    const int frame_time = 100;
    const auto started = std::chrono::steady_clock::now();
    game.run(frame_time);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    EXPECT_EQ(countOf(logMessages(), "Taking too long"), 0);
    // One millisecond of slack, as the elapsed time is cut to whole milliseconds.
    EXPECT_GE(elapsed.count(), frame_time - 1);
}

TEST(GameManager, EndingSignalLetsThePassFinishThenShutsDown) {
    GameManager& game = GameManager::getInstance();
    EXPECT_EQ(game.getEndingSignal(), 0);
    // Nothing ended the loop, so there is nothing to end by.
    game.reraiseEndingSignal();
    Stepper stepper;
    Drawer drawer;
    // raise returns only after the handler has run, so the signal has been noted before pass 2
    // goes on to draw.
    stepper.atStep = [](int pass) {
        if (pass == 2)
            std::raise(SIGINT);
    };
    game.run(1);
    const std::vector<std::string> expected = {"step 1", "draw 1 X", "step 2", "draw 2 X"};
    EXPECT_EQ(trace, expected);
    // The signal is still known after shut-down, when the caller may want to end by it.
    EXPECT_EQ(game.getEndingSignal(), SIGINT);
    const std::vector<std::string> messages = logMessages();
    ASSERT_GE(messages.size(), SHUT_DOWN_LINES.size());
    EXPECT_EQ(std::vector<std::string>(messages.end() - SHUT_DOWN_LINES.size(), messages.end()),
              SHUT_DOWN_LINES);
}

TEST(GameManager, VanishedTerminalLetsThePassFinishThenShutsDown) {
    GameManager& game = GameManager::getInstance();
    EXPECT_FALSE(game.hasLostTerminal());
    Stepper stepper;
    Drawer drawer;
    stepper.atStep = [](int pass) {
        if (pass == 2)
            headless::hangUp();
    };
    game.run(1);
    // The pass that finds the terminal gone is the last.
    const std::vector<std::string> expected = {"step 1", "draw 1 X", "step 2", "draw 2 X"};
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(game.hasLostTerminal());
    // A lost terminal is reported on its own and does not pass for a signal.
    EXPECT_EQ(game.getEndingSignal(), 0);
    const std::vector<std::string> messages = logMessages();
    ASSERT_GE(messages.size(), SHUT_DOWN_LINES.size());
    EXPECT_EQ(std::vector<std::string>(messages.end() - SHUT_DOWN_LINES.size(), messages.end()),
              SHUT_DOWN_LINES);
}

namespace {

// A playback of that many passes in which nothing was typed.
Demo quietDemo(std::int64_t passes) {
    Demo demo;
    // The same size as the terminal the tests start on by default.
    demo.columns = 80;
    demo.rows = 24;
    demo.lastPass = passes;
    return demo;
}

// The "Taking too long" lines of a playback at that speed whose two passes of 20 ms overrun a
// frame time of 1 ms.
long lateLinesAtSpeed(double speed) {
    GameManager& game = GameManager::getInstance();
    std::string why;
    game.startPlayback(quietDemo(2), why, speed);
    Stepper sleeper;
    sleeper.atStep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    game.run(1);
    // Nothing here sets game over: the demo's last pass ends the loop, and the count shows that
    // both passes were played.
    EXPECT_EQ(sleeper.steps, 2);
    return countOf(logMessages(), "Taking too long");
}

} // namespace

TEST(GameManager, APlaybackAtTheGamesOwnPaceSaysAPassIsLateAsPlayDoes) {
    EXPECT_EQ(lateLinesAtSpeed(1), 2);
}

// The same two passes overrun their frame, yet no line is due: lateness is reported only at speed
// 1.
TEST(GameManager, APlaybackAtAnotherPaceSaysNothingOfALatePass) {
    EXPECT_EQ(lateLinesAtSpeed(2), 0);
}

TEST(GameManager, AnUnpacedPlaybackSaysNothingOfALatePass) {
    EXPECT_EQ(lateLinesAtSpeed(InputManager::UNPACED), 0);
}

TEST(GameManager, AnUnpacedPlaybackNeverWaits) {
    GameManager& game = GameManager::getInstance();
    std::string why;
    // Played without controls, so no key from the terminal can pause or stop it.
    game.startPlayback(quietDemo(3), why, InputManager::UNPACED, NO_CONTROLS);
    Stepper stepper;
    // Passes of an hour: a loop that waited out a single one would outlast the test's timeout.
    game.run(3600 * 1000);
    EXPECT_EQ(stepper.steps, 3);
    // Finished means that the demo ran to its last pass, as opposed to being stopped by a key.
    EXPECT_EQ(InputManager::getInstance().getPlaybackState(), PLAYBACK_FINISHED);
}

TEST(GameManager, ASlowedPlaybackWaitsOutItsLongerPace) {
    GameManager& game = GameManager::getInstance();
    std::string why;
    // Half speed doubles the pace: a frame of 20 ms lasts 40, and three passes last 120. The check
    // below allows 119, for the cut to whole milliseconds.
    game.startPlayback(quietDemo(3), why, 0.5);
    Stepper stepper;
    const int frame_time = 20;
    const auto started = std::chrono::steady_clock::now();
    game.run(frame_time);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    EXPECT_EQ(stepper.steps, 3);
    // A sleep never ends early; a busy machine can only make it end late.
    EXPECT_GE(elapsed.count(), 3 * 2 * frame_time - 1);
    EXPECT_EQ(countOf(logMessages(), "Taking too long"), 0);
}
