#include "InputManager.h"

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GraphicsManager.h"
#include "LogManager.h"

#include <curses.h>

namespace {

// An Escape (or Alt with a key) must not stall a 33 ms pass while curses waits for the rest
// of a key sequence that never comes.
const int ESCAPE_DELAY_MS = 5;

} // namespace

InputManager::InputManager() { startUp(); }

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
    // no interval every report arrives at once, and a release of the first button is a click.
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
    if (mousemask(BUTTON1_CLICKED | BUTTON1_RELEASED, nullptr) == static_cast<mmask_t>(ERR)) {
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
    if (code == ERR)
        return;
    MEVENT report;
    if (code == KEY_MOUSE && getmouse(&report) == OK) {
        if (report.bstate & (BUTTON1_CLICKED | BUTTON1_RELEASED)) {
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
