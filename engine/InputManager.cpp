#include "InputManager.h"

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GraphicsManager.h"
#include "LogManager.h"
#include "ParentWatch.h"

#include <curses.h>

#include <algorithm>
#include <utility>

namespace {

// Curses waits this long for each further byte of a key sequence: long enough for an arrow
// key whose bytes a slow link delivers 20 ms apart, short enough that a lone Escape (or Alt
// with a key) still fits into the 33 ms pass that reads it.
const int ESCAPE_DELAY_MS = 25;

// After a mouse report outside the mask curses' read waits for more input, whatever the
// timeout: a button held down would freeze the game. So the mask takes every press and
// release a terminal reports, and only the first button's clicks become events.
const mmask_t MOUSE_REPORTS = BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED |
                              BUTTON2_PRESSED | BUTTON2_RELEASED | BUTTON3_PRESSED |
                              BUTTON3_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED;
const mmask_t FIRST_BUTTON_CLICK = BUTTON1_CLICKED | BUTTON1_RELEASED;

// Room for the codes of a long game, so that keeping one seldom allocates.
const std::size_t RECORDING_ROOM = 16384;

const int ESCAPE = 27;

static_assert(Demo::MOUSE_CODE == KEY_MOUSE && Demo::MAX_CODE > KEY_MAX,
              "a demo keeps curses' own codes");

// Curses has fitted its windows to the new size, but not what the terminal itself kept or
// cut: the next refresh of the buffer paints the whole screen anew. The standard screen,
// never drawn into, is not to be shown blank by the next read in its stead.
void repaintAfterResize() {
    clearok(curscr, TRUE);
    untouchwin(stdscr);
}

} // namespace

// A mouse report as a demo keeps it.
struct MouseReport {
    int x;
    int y;
    mmask_t buttons;
};

InputManager::InputManager()
    : terminalLost(false), pass(0), recording(false), playbackState(PLAYBACK_OFF), nextInput(0),
      p_readPass(&InputManager::readTerminal), speed(1), paused(false) {
    startUp();
}

InputManager& InputManager::getInstance() {
    static InputManager im;
    return im;
}

bool InputManager::isValid(std::string event_type) const {
    return event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT;
}

int InputManager::startUp() {
    LogManager& log = LogManager::getInstance();
    GraphicsManager& graphics = GraphicsManager::getInstance();
    if (!graphics.isStarted()) {
        log.writeLog("Graphics Manager not started");
        return -1;
    }
    // Nothing reads a screen of its own: there is no terminal to put into the game's input
    // mode, and no step meant for one (its modes, its cursor, its mouse) may fail for want of it.
    if (graphics.isHeadless()) {
        setStarted(true);
        return 0;
    }
    set_escdelay(ESCAPE_DELAY_MS);
    // Curses holds a mouse report back while it waits to see whether a click follows; with
    // no interval every report arrives at once, and a release of the first button is a click
    // (a press and release read together still come as one click).
    mouseinterval(0);
    if (keypad(stdscr, TRUE) == ERR) {
        log.writeLog("enable keypad failed");
        return -1;
    }
    if (cbreak() == ERR) {
        log.writeLog("disable line buffering failed");
        return -1;
    }
    if (nonl() == ERR) {
        log.writeLog("disable new line failed");
        return -1;
    }
    if (noecho() == ERR) {
        log.writeLog("disable character echo failed");
        return -1;
    }
    if (curs_set(0) == ERR) {
        log.writeLog("turn off cursor failed");
        return -1;
    }
    if (nodelay(graphics.getBuffer(), TRUE) == ERR) {
        log.writeLog("no delay for input failed");
        return -1;
    }
    if (mousemask(MOUSE_REPORTS, nullptr) == static_cast<mmask_t>(ERR)) {
        log.writeLog("enable mouse events failed");
        return -1;
    }
    setStarted(true);
    return 0;
}

void InputManager::shutDown() {
    nocbreak();
    echo();
    curs_set(1);
    setStarted(false);
}

void InputManager::getInput() { (this->*p_readPass)(); }

// Every pass that reads the terminal, a paused replay's too, since a key held down would keep
// its reads from ever finding nothing.
void InputManager::noteStarterGone() { terminalLost = terminalLost || ParentWatch::parentGone(); }

void InputManager::readTerminal() {
    noteStarterGone();
    const std::int64_t this_pass = pass++;
    wtimeout(stdscr, 0);
    const int code = wgetch(stdscr);
    if (code == ERR) {
        noteNothingRead();
        return;
    }
    if (code == KEY_RESIZE)
        repaintAfterResize();
    MEVENT event;
    MouseReport report{};
    const bool has_report = code == KEY_MOUSE && getmouse(&event) == OK;
    if (has_report)
        report = MouseReport{event.x, event.y, event.bstate};
    const DemoInput input{this_pass, code,     has_report,
                          report.x,  report.y, static_cast<std::uint32_t>(report.buttons)};
    // What a demo could not keep is not played either, so that a replay meets the same game.
    if (Demo::refusalOf(input) != nullptr)
        return;
    if (recording)
        demo.inputs.push_back(input);
    deliver(code, has_report ? &report : nullptr);
}

// Curses answers a terminal that has gone as it answers one with no key waiting.
void InputManager::noteNothingRead() {
    terminalLost = terminalLost || GraphicsManager::getInstance().terminalGone();
}

void InputManager::deliver(int code, const MouseReport* p_report) {
    if (code == KEY_MOUSE && p_report != nullptr) {
        if (p_report->buttons & FIRST_BUTTON_CLICK) {
            EventMouse mouse;
            mouse.setMouseAction(LEFT_BUTTON_CLICK);
            mouse.setMouseX(p_report->x);
            mouse.setMouseY(p_report->y);
            onEvent(&mouse);
        }
        return;
    }
    EventKeyboard keyboard;
    keyboard.setKey(code);
    onEvent(&keyboard);
}

void InputManager::playBack() {
    const std::int64_t this_pass = pass++;
    if (nextInput < demo.inputs.size() && demo.inputs[nextInput].pass == this_pass) {
        const DemoInput& input = demo.inputs[nextInput++];
        const MouseReport report{input.x, input.y, static_cast<mmask_t>(input.buttons)};
        deliver(input.code, input.hasReport ? &report : nullptr);
    }
    if (playbackState == PLAYBACK_RUNNING && this_pass + 1 >= demo.lastPass)
        playbackState = PLAYBACK_FINISHED;
}

void InputManager::playBackWatched() {
    readControls();
    playBack();
}

void InputManager::readControls() {
    noteStarterGone();
    // What the player types goes nowhere, but a backlog of it must not hide a q behind it.
    wtimeout(stdscr, 0);
    // Curses hands an Alt with a key over as an Escape and then that key.
    bool after_escape = false;
    for (int read = 0; read < 64; read++) {
        const int typed = wgetch(stdscr);
        if (typed == ERR) {
            noteNothingRead();
            break;
        }
        const bool alt = after_escape;
        after_escape = typed == ESCAPE && !alt;
        MEVENT ignored;
        if (typed == KEY_MOUSE) {
            getmouse(&ignored);
        } else if (typed == KEY_RESIZE) {
            repaintAfterResize();
            // No pass draws while paused: the last frame is shown again as curses keeps it.
            if (paused)
                doupdate();
        } else if (alt || playbackState != PLAYBACK_RUNNING) {
            continue;
        } else if (typed == 'q') {
            playbackState = PLAYBACK_STOPPED;
        } else if (typed == ' ') {
            paused = !paused;
        } else if (typed == '+') {
            speed = std::min(speed * 2, MAX_SPEED);
        } else if (typed == '-') {
            speed = std::max(speed / 2, MIN_SPEED);
        }
    }
    // An Escape that nothing followed in this pass is Escape alone.
    if (after_escape && playbackState == PLAYBACK_RUNNING)
        playbackState = PLAYBACK_STOPPED;
}

void InputManager::startRecording(const Demo& header) {
    demo = header;
    demo.inputs.clear();
    demo.inputs.reserve(RECORDING_ROOM);
    pass = 0;
    recording = true;
    playbackState = PLAYBACK_OFF;
    p_readPass = &InputManager::readTerminal;
    speed = 1;
    paused = false;
}

Demo InputManager::takeRecording() {
    recording = false;
    demo.lastPass = pass;
    return std::move(demo);
}

void InputManager::startPlayback(const Demo& played, double played_speed,
                                 PlaybackControls controls) {
    demo = played;
    pass = 0;
    nextInput = 0;
    recording = false;
    playbackState = PLAYBACK_RUNNING;
    p_readPass = controls == CONTROLS_FROM_TERMINAL ? &InputManager::playBackWatched
                                                    : &InputManager::playBack;
    speed = played_speed;
    paused = false;
}
