/*
 * Types bytes into a headless terminal and checks which events InputManager makes of them. One
 * call of getInput stands for one pass of the game loop, and a Listener notes what it hears as
 * short texts that can be compared as a list. Events go only to objects registered at the time, so
 * a test makes its Listener before the passes it wants to observe. The later tests use a Demo, a
 * list of inputs tied to pass numbers: one is recorded from typed keys, and others are played back
 * while the terminal supplies the controls or is left alone.
 */
#include "engine/Demo.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/EventStep.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each event it hears, as "key 113" or "click 12 7".
struct Listener : Object {
    std::vector<std::string> got;
    Listener() {
        registerInterest(std::string(KEYBOARD_EVENT));
        registerInterest(std::string(MOUSE_EVENT));
    }
    int eventHandler(Event* p_e) override {
        if (p_e->getType() == KEYBOARD_EVENT) {
            got.push_back("key " + std::to_string(static_cast<EventKeyboard*>(p_e)->getKey()));
            return 1;
        }
        if (p_e->getType() == MOUSE_EVENT) {
            const auto* p_m = static_cast<EventMouse*>(p_e);
            // An action other than a left click is noted as "mouse", so it cannot match an
            // expected "click".
            got.push_back((p_m->getMouseAction() == LEFT_BUTTON_CLICK ? "click " : "mouse ") +
                          std::to_string(p_m->getMouseX()) + " " +
                          std::to_string(p_m->getMouseY()));
            return 1;
        }
        return 0;
    }
};

using Events = std::vector<std::string>;

// More passes than any input here needs, so an extra event would show.
void readPasses(int passes) {
    for (int i = 0; i < passes; i++)
        InputManager::getInstance().getInput();
}

} // namespace

TEST(InputManager, StartsAfterTheGraphicsManagerAndShutsDown) {
    InputManager& input = InputManager::getInstance();
    EXPECT_TRUE(GraphicsManager::getInstance().isStarted());
    EXPECT_TRUE(input.isStarted());
    input.shutDown();
    EXPECT_FALSE(input.isStarted());
}

TEST(InputManager, AcceptsOnlyKeyboardAndMouseInterest) {
    InputManager& input = InputManager::getInstance();
    // A plain Object is enough, since only the answers to registering are checked. The step and
    // collision events are refused with -1.
    Object o;
    EXPECT_EQ(input.registerInterest(&o, "__step__"), -1);
    EXPECT_EQ(input.registerInterest(&o, "__collision__"), -1);
    EXPECT_EQ(input.registerInterest(&o, std::string(KEYBOARD_EVENT)), 0);
    EXPECT_EQ(input.registerInterest(&o, std::string(MOUSE_EVENT)), 0);
    // Succeeds only as the counterpart of the registration above, and withdraws the interest while
    // o still exists.
    EXPECT_EQ(input.unregisterInterest(&o, std::string(KEYBOARD_EVENT)), 0);
    EXPECT_EQ(input.unregisterInterest(&o, std::string(MOUSE_EVENT)), 0);
}

TEST(InputManager, DeliversOneKeyPerPassInTheOrderTyped) {
    Listener l;
    readPasses(3);
    EXPECT_EQ(l.got, Events{}) << "no key, no event";

    // Typed together, but each pass takes a single key and the rest wait their turn.
    headless::type("abc");
    InputManager::getInstance().getInput();
    EXPECT_EQ(l.got, Events{"key 97"});
    InputManager::getInstance().getInput();
    EXPECT_EQ(l.got, (Events{"key 97", "key 98"}));
    InputManager::getInstance().getInput();
    EXPECT_EQ(l.got, (Events{"key 97", "key 98", "key 99"}));
    readPasses(3);
    EXPECT_EQ(l.got.size(), 3u);
}

TEST(InputManager, TurnsKeysIntoTheirCodes) {
    struct Case {
        const char* name;
        std::string bytes;
        int key;
    };
    // Arrows arrive as three bytes and become one curses code above 255, which no single byte can
    // equal. Return stays 13 and is not turned into a newline, 10. Byte 0xe9 must give 233; read
    // as a signed char it would be -23.
    const Case cases[] = {
        {"up arrow", "\x1bOA", 259},
        {"down arrow", "\x1bOB", 258},
        {"left arrow", "\x1bOD", 260},
        {"right arrow", "\x1bOC", 261},
        {"Return", "\r", 13},
        {"q", "q", 113},
        {"space", " ", 32},
        {"w", "w", 119},
        {"1", "1", 49},
        {"byte above 127", "\xe9", 233},
    };
    Listener l;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        l.got.clear();
        headless::type(c.bytes);
        // More passes than keys, so a sequence that fell apart into its bytes would show as
        // several events.
        readPasses(4);
        EXPECT_EQ(l.got, Events{"key " + std::to_string(c.key)});
    }
}

TEST(InputManager, ALoneEscapeArrivesAtOnce) {
    Listener l;
    headless::type("\x1b");
    // Curses waits only its short escape delay for the rest of a sequence.
    for (int pass = 0; pass < 3 && l.got.empty(); pass++)
        InputManager::getInstance().getInput();
    // The escape may take more than one pass to arrive, but it must come alone, and the passes
    // after it must not bring it again.
    EXPECT_EQ(l.got, Events{"key 27"});
    readPasses(3);
    EXPECT_EQ(l.got, Events{"key 27"});
}

TEST(InputManager, TurnsFirstButtonClicksIntoMouseEvents) {
    // Bytes the terminal sends, and the events heard in the passes after them.
    struct Step {
        // In "\x1b[<0;13;8M" 0 is the button, 13 the column and 8 the row; M ends a press and m a
        // release. Adding 4 to the button means shift, and 64 and 65 are the wheel.
        std::string bytes;
        Events events;
    };
    // A case of several steps shows in which passes an event comes: a press alone gives nothing,
    // and the click arrives with the release, at 13 - 1 = 12 and 8 - 1 = 7.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Reports count cells from 1, events from 0.
    const Case cases[] = {
        {"press and release read together", {{"\x1b[<0;13;8M\x1b[<0;13;8m", {"click 12 7"}}}},
        {"button held over passes", {{"\x1b[<0;13;8M", {}}, {"\x1b[<0;13;8m", {"click 12 7"}}}},
        {"bottom right cell", {{"\x1b[<0;80;24M\x1b[<0;80;24m", {"click 79 23"}}}},
        {"two clicks",
         {{"\x1b[<0;1;1M\x1b[<0;1;1m", {"click 0 0"}},
          {"\x1b[<0;2;1M\x1b[<0;2;1m", {"click 1 0"}}}},
        {"click with shift", {{"\x1b[<4;5;5M\x1b[<4;5;5m", {"click 4 4"}}}},
        {"key typed while the button is down",
         {{"\x1b[<0;13;8Mk", {"key 107"}}, {"\x1b[<0;13;8m", {"click 12 7"}}}},
        {"right button", {{"\x1b[<2;13;8M\x1b[<2;13;8m", {}}}},
        {"right button held over passes", {{"\x1b[<2;13;8M", {}}, {"\x1b[<2;13;8m", {}}}},
        {"middle button held over passes", {{"\x1b[<1;13;8M", {}}, {"\x1b[<1;13;8m", {}}}},
        {"wheel", {{"\x1b[<64;13;8M", {}}, {"\x1b[<65;13;8M", {}}}},
        // Curses reports it, but getmouse has no event for it: it comes as key 409.
        {"release without a press", {{"\x1b[<0;13;8m", {"key 409"}}}},
    };
    Listener l;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& step : c.steps) {
            // Emptied for each step, so that an event coming a step too early or too late fails.
            l.got.clear();
            headless::type(step.bytes);
            readPasses(4);
            EXPECT_EQ(l.got, step.events);
        }
    }
}

TEST(InputManager, ReadsKeysThatNobodyWants) {
    InputManager::getInstance();
    headless::type("xyz");
    // One pass for each of the three keys, with no object registered to hear them.
    readPasses(3);
    // The queue was emptied, so a listener made now hears only what comes next.
    Listener l;
    headless::type("a");
    readPasses(2);
    EXPECT_EQ(l.got, Events{"key 97"});
}

TEST(InputManager, PassesAResizeOnAndHasTheWholeScreenRepaintedOnce) {
    Listener l;
    headless::resize(50, 20);
    readPasses(3);
    // 410 is the code curses uses for a resize. It reaches the objects like a key, once, though
    // three passes were read.
    EXPECT_EQ(l.got, Events{"key 410"});
    EXPECT_TRUE(headless::repaintPending());
    // The repaint is only marked until a swap carries it out, and that swap must clear the mark,
    // or each later frame would be sent in full.
    GraphicsManager::getInstance().swapBuffers();
    EXPECT_FALSE(headless::repaintPending());
}

TEST(InputManager, TellsAVanishedTerminalFromOneWithNoKeyWaiting) {
    InputManager& input = InputManager::getInstance();
    Listener listener;
    readPasses(3);
    // Passes without a key are the ordinary case and must not be taken for a lost terminal.
    EXPECT_FALSE(input.isTerminalLost());
    headless::hangUp();
    readPasses(1);
    EXPECT_TRUE(input.isTerminalLost());
    // The failed read must not reach the objects as a key either.
    EXPECT_EQ(listener.got, Events());
}

// A demo of many passes in which nothing was typed, for a playback to last.
static Demo quietDemo() {
    Demo demo;
    demo.columns = 80;
    demo.rows = 24;
    // Far more passes than a test here reads, so a playback does not finish by itself.
    demo.lastPass = 1000;
    return demo;
}

TEST(InputManager, NeitherDeliversNorRecordsACodeADemoCouldNotKeep) {
    InputManager& input = InputManager::getInstance();
    Listener l;
    input.startRecording(quietDemo());
    // One code just above the greatest a demo holds and one below zero. -1 is not among them,
    // because curses returns it when no key is waiting.
    const int refused[] = {Demo::MAX_CODE + 1, -2};
    for (const int code : refused) {
        SCOPED_TRACE(code);
        headless::pushCode(code);
        readPasses(2);
    }
    headless::type("a");
    readPasses(2);
    EXPECT_EQ(l.got, Events{"key 97"});
    const Demo recorded = input.takeRecording();
    ASSERT_EQ(recorded.inputs.size(), 1u);
    EXPECT_EQ(recorded.inputs[0].code, 97);
    // Passes count from 0. Two refused codes with two passes each use up 0 to 3, so the a falls in
    // pass 4.
    EXPECT_EQ(recorded.inputs[0].pass, 4) << "a code refused still took its pass";
    std::string why;
    EXPECT_EQ(recorded.check(why), 0) << why;
}

TEST(InputManager, APlaybackTakesItsControlsFromTheTerminal) {
    struct Case {
        const char* name;
        std::string typed;
        PlaybackState state;
        bool paused;
        double speed;
    };
    // Speeds start at 1 and stay between 0.25 and 16. Six doublings stop at 16 after the fourth;
    // five and then a halving give 8, as presses beyond the bound are not saved up. An escape
    // followed at once by another byte is one key with Alt, not a lone Escape that stops.
    const Case cases[] = {
        {"q stops", "q", PLAYBACK_STOPPED, false, 1},
        {"Escape alone stops", "\x1b", PLAYBACK_STOPPED, false, 1},
        {"Alt with x is dropped", "\x1bx", PLAYBACK_RUNNING, false, 1},
        {"Alt with q is dropped", "\x1bq", PLAYBACK_RUNNING, false, 1},
        {"Alt with space is dropped", "\x1b ", PLAYBACK_RUNNING, false, 1},
        {"Alt with Escape is dropped", "\x1b\x1b", PLAYBACK_RUNNING, false, 1},
        {"Alt with x, then Escape alone", "\x1bx\x1b", PLAYBACK_STOPPED, false, 1},
        {"other keys are dropped", "xp1\x1bOA", PLAYBACK_RUNNING, false, 1},
        {"space pauses", " ", PLAYBACK_RUNNING, true, 1},
        {"space again resumes", "  ", PLAYBACK_RUNNING, false, 1},
        {"q stops a pause", " q", PLAYBACK_STOPPED, true, 1},
        {"+ doubles", "+", PLAYBACK_RUNNING, false, 2},
        {"- halves", "-", PLAYBACK_RUNNING, false, 0.5},
        {"up to 16", "++++++", PLAYBACK_RUNNING, false, 16},
        {"down to a quarter", "----", PLAYBACK_RUNNING, false, 0.25},
        {"each in turn within the bounds", "+++++-", PLAYBACK_RUNNING, false, 8},
        {"while paused too", " ++", PLAYBACK_RUNNING, true, 4},
    };
    InputManager& input = InputManager::getInstance();
    Listener l;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts afresh for each case: the speed, the pause and the state left by the case before
        // must not carry over.
        input.startPlayback(quietDemo());
        // Up to six keys are typed for three passes, so during a playback one pass has to read
        // more than one control.
        headless::type(c.typed);
        // A lone Escape waits for curses' escape delay; a paused playback reads only controls.
        for (int pass = 0; pass < 3; pass++)
            input.isPaused() ? input.readControls() : input.getInput();
        EXPECT_EQ(input.getPlaybackState(), c.state);
        EXPECT_EQ(input.isPaused(), c.paused);
        EXPECT_EQ(input.getSpeed(), c.speed);
        // Neither the controls nor the keys dropped may reach the objects of the game.
        EXPECT_EQ(l.got, Events{});
    }
}

TEST(InputManager, TellsAVanishedTerminalDuringAPlaybackWatchedInIt) {
    InputManager& input = InputManager::getInstance();
    // Watched with its controls, so the terminal is read in each pass and its loss can be noticed.
    input.startPlayback(quietDemo());
    readPasses(3);
    EXPECT_FALSE(input.isTerminalLost());
    headless::hangUp();
    readPasses(1);
    EXPECT_TRUE(input.isTerminalLost());
    // Losing the terminal also counts as the end of input, although the demo has passes left.
    EXPECT_TRUE(input.isInputOver());
}

TEST(InputManager, APlaybackWithoutControlsReadsNoTerminal) {
    InputManager& input = InputManager::getInstance();
    Listener l;
    Demo demo = quietDemo();
    // A w, code 119, due in pass 2, which lies within the five passes read below.
    demo.inputs.push_back(DemoInput{2, 'w', false, 0, 0, 0});
    input.startPlayback(demo, InputManager::UNPACED, NO_CONTROLS);
    // Either key would change the playback if it were read: q would stop it and the space would
    // pause it.
    headless::type("q ");
    headless::hangUp();
    readPasses(5);
    EXPECT_EQ(l.got, Events{"key 119"});
    EXPECT_EQ(input.getPlaybackState(), PLAYBACK_RUNNING);
    EXPECT_FALSE(input.isPaused());
    // The terminal has in fact gone, but a playback that does not read it does not notice, and
    // goes on.
    EXPECT_FALSE(input.isTerminalLost());
    EXPECT_EQ(input.getSpeed(), InputManager::UNPACED);
}
