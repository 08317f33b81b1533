#include "InputManager.h"

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GraphicsManager.h"
#include "LogManager.h"

#include <curses.h>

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

} // namespace

InputManager::InputManager() : terminalLost(false) { startUp(); }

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

void InputManager::getInput() {
    wtimeout(stdscr, 0);
    const int code = wgetch(stdscr);
    // Curses answers a terminal that has gone as it answers one with no key waiting.
    if (code == ERR) {
        terminalLost = terminalLost || GraphicsManager::getInstance().terminalGone();
        return;
    }
    // Curses has fitted its windows to the new size, but not what the terminal itself kept
    // or cut: the next refresh of the buffer paints the whole screen anew. The standard
    // screen, never drawn into, is not to be shown blank by the next read in its stead.
    if (code == KEY_RESIZE) {
        clearok(curscr, TRUE);
        untouchwin(stdscr);
    }
    MEVENT report;
    if (code == KEY_MOUSE && getmouse(&report) == OK) {
        if (report.bstate & FIRST_BUTTON_CLICK) {
            EventMouse mouse;
            mouse.setMouseAction(LEFT_BUTTON_CLICK);
            mouse.setMouseX(report.x);
            mouse.setMouseY(report.y);
            onEvent(&mouse);
        }
        return;
    }
    EventKeyboard keyboard;
    keyboard.setKey(code);
    onEvent(&keyboard);
}
