/*
 * Walks the engine once from start to input on a headless terminal: it draws a word, types two
 * keys, swaps the buffers and looks for the start-up size in the log.
 */
#include "engine/EventKeyboard.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

namespace {
struct KeyCatcher : Object {
    int last = 0;
    KeyCatcher() { registerInterest(KEYBOARD_EVENT); }
    int eventHandler(Event* p_e) override {
        if (p_e->getType() == KEYBOARD_EVENT)
            last = static_cast<EventKeyboard*>(p_e)->getKey();
        return 1;
    }
};
} // namespace

TEST(Smoke, StartsDrawsAndReads) {
    GameManager::getInstance();
    GraphicsManager& g = GraphicsManager::getInstance();
    ASSERT_TRUE(g.isStarted());
    EXPECT_EQ(g.getHorizontal(), 80);
    EXPECT_EQ(g.getVertical(), 24);
    g.drawString(Position(10, 5), "hello", LEFT_JUSTIFIED, 3);
    EXPECT_EQ(headless::rowText(5).substr(10, 5), "hello");
    EXPECT_EQ(headless::colorAt(10, 5), 3);
    EXPECT_TRUE(headless::boldAt(10, 5));
    // Must exist before the input is read, since its constructor is what registers it for keyboard
    // events.
    KeyCatcher k;
    // Escape, O, A is what a terminal can send for the up arrow; curses folds the three bytes into
    // KEY_UP, 259.
    headless::type("\x1bOA");
    InputManager::getInstance().getInput();
    EXPECT_EQ(k.last, 259);
    headless::type("q");
    InputManager::getInstance().getInput();
    EXPECT_EQ(k.last, 'q');
    EXPECT_EQ(g.swapBuffers(), 0);
    EXPECT_NE(headless::logText().find("getmaxyx: (X: 80, Y: 24)"), std::string::npos);
}
