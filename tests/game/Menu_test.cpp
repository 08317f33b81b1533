/*
 * Checks how the title screen answers the keyboard: p replaces it with a game, q ends the run, and
 * other keys leave it waiting. Keys go into the headless terminal first and take effect in the
 * pass, or the run, that follows. The checks then count the world's objects by type, and the log
 * shows the order of the shutdown.
 */
#include "GameTest.h"

#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Menu.h"
#include "game/game.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gametest;

TEST(Menu, ShowsTheTitleAndPStartsPlay) {
    startWithSprites();
    Menu* p_menu = new Menu;
    drawHUD();
    EXPECT_EQ(p_menu->getType(), "Menu");
    EXPECT_EQ(p_menu->getPosition().getX(), 20);
    EXPECT_EQ(p_menu->getPosition().getY(), 20);
    EXPECT_EQ(spriteLabel(p_menu), "titleScreen");
    EXPECT_EQ(p_menu->getSpriteSlowdown(), 10);

    headless::type("p");
    pass();
    EXPECT_EQ(countOfType("Menu"), 0);
    ASSERT_EQ(countOfType("Player"), 1);
    const Position at = lastOfType("Player")->getPosition();
    EXPECT_EQ(at.getX(), 5);
    EXPECT_EQ(at.getY(), 5);
    EXPECT_EQ(countOfType("Zombie"), 1);
    EXPECT_EQ(counter("Score")->getValue(), 0);
}

TEST(Menu, QEndsTheProgramAfterThatPass) {
    startWithSprites();
    StepCounter* p_steps = new StepCounter;
    new Menu;
    drawHUD();
    headless::type("q");
    GameManager::getInstance().run(33);
    // One step means that the pass which read q still gave its step and that no second one began.
    EXPECT_EQ(p_steps->count, 1);
    EXPECT_EQ(countOfType("Gameover"), 0);
    EXPECT_EQ(countOfType("Menu"), 1);
    const std::vector<std::string> lines = logLines();
    const auto ending = std::find(lines.begin(), lines.end(),
                                  "GameManager::shutDown: about to shut down log manager");
    ASSERT_NE(ending, lines.end());
    // The search starts at the announcement, so the log manager's own line must come after it; the
    // same line earlier in the log would not count.
    EXPECT_NE(std::find(ending, lines.end(), "LogManager::shutdown"), lines.end());
}

TEST(Menu, OtherKeysChangeNothing) {
    startWithSprites();
    new Menu;
    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        {"x", "x"},     {"upper-case P", "P"}, {"upper-case Q", "Q"}, {"up arrow", "\x1bOA"},
        {"space", " "},
    };
    // One menu serves all the cases, so a key that started play would fail the later cases too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::type(c.bytes);
        pass();
        EXPECT_EQ(countOfType("Menu"), 1);
        EXPECT_EQ(countOfType("Player"), 0);
        EXPECT_EQ(countOfType("Zombie"), 0);
    }
}

TEST(Menu, WithoutTheTitlePictureLogsAndStillWaits) {
    GameManager::getInstance();
    Menu* p_menu = new Menu;
    EXPECT_TRUE(logged("Menu::Menu: Sprite titleScreen not found"));
    EXPECT_EQ(p_menu->getSprite(), nullptr);
    headless::type("p");
    pass();
    EXPECT_EQ(countOfType("Menu"), 0);
    EXPECT_EQ(countOfType("Player"), 1);
}
