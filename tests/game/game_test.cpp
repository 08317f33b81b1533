/*
 * Runs the game's start-up, score-keeping and replay-speed functions on the real sprites and a
 * headless terminal. Each test sets up its input through the working folder, typed keys or the
 * environment, then checks return values, drawn cells, the log, standard output or files. The
 * tests share the managers' singletons and the current folder, so they count on starting fresh: a
 * sprite or score file left by an earlier test in the same folder would make a later one fail.
 */
#include "GameTest.h"

#include "engine/GameManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Menu.h"
#include "game/Player.h"
#include "game/game.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace gametest;

namespace {

// The game reads its sprites by bare name from the working folder, as `make play` runs it.
void copyDataFilesHereExcept(const std::string& left_out) {
    // The target is a bare file name, so it lands in the current folder. copy_file without options
    // throws if the target exists, so this can fill a folder only once.
    for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_DATA_DIR))
        if (entry.path().filename() != left_out)
            std::filesystem::copy_file(entry.path(), entry.path().filename());
}

} // namespace

TEST(Game, LoadSpritesLoadsTheWholeCatalogue) {
    copyDataFilesHereExcept("");
    GameManager::getInstance();
    EXPECT_EQ(loadSprites(), 0);
    for (const std::string& line : logLines())
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    // Spelled out here instead of being read from the catalogue, so a renamed, dropped or swapped
    // entry fails. The comparison goes by index, so the order counts too.
    const std::vector<std::string> labels = {
        "titleScreen",   "gameover",           "playerUp",    "playerDown",  "playerLeft",
        "playerRight",   "bulletUp",           "bulletDown",  "bulletRight", "bulletLeft",
        "zombieUp",      "zombieDown",         "zombieRight", "zombieLeft",  "sgunUp",
        "sgunDown",      "sgunRight",          "sgunLeft",    "flame",       "bulletPickup",
        "shotgunPickup", "flamethrowerPickup", "barrier"};
    // An ASSERT, since the loop below indexes the catalogue up to labels.size() and would read
    // past the end of a shorter one.
    ASSERT_EQ(std::size(SPRITE_CATALOGUE), labels.size());
    for (size_t i = 0; i < labels.size(); i++)
        EXPECT_EQ(SPRITE_CATALOGUE[i].label, labels[i]) << "place " << i;
    for (const SpriteFile& entry : SPRITE_CATALOGUE) {
        SCOPED_TRACE(entry.label);
        const Sprite* p_sprite = ResourceManager::getInstance().getSprite(entry.label);
        // Stops the test before a null sprite is dereferenced on the next line.
        ASSERT_NE(p_sprite, nullptr);
        EXPECT_GT(p_sprite->getFrameCount(), 0);
    }
}

TEST(Game, LoadSpritesGoesOnWithoutABarrierFile) {
    copyDataFilesHereExcept("barrier-spr.txt");
    GameManager::getInstance();
    EXPECT_EQ(loadSprites(), 1);
    EXPECT_EQ(logLines("ResourceManager::loadSprite() Error opening file"), 1);
    // One missing file costs only its own sprite: the other 22 of the 23 labels are still found,
    // and getSprite() answers null for the one left out.
    for (const SpriteFile& entry : SPRITE_CATALOGUE) {
        SCOPED_TRACE(entry.label);
        const bool present = ResourceManager::getInstance().getSprite(entry.label) != nullptr;
        EXPECT_EQ(present, std::string(entry.label) != "barrier");
    }
}

TEST(Game, DrawHUDPutsTheScoreCounterAtTheTop) {
    GameManager::getInstance();
    drawHUD();
    WorldManager::getInstance().draw();
    // The text holds one character per column, so an index into it is a column. The nine
    // characters of the counter fill columns 36 to 44, centred on column 40 of 80, with a blank on
    // either side.
    const std::string row = headless::rowText(1);
    EXPECT_EQ(row.substr(36, 9), " Score 0 ");
    EXPECT_EQ(row[35], ' ');
    EXPECT_EQ(row[45], ' ');
    for (int x = 36; x <= 44; x++)
        EXPECT_EQ(headless::colorAt(x, 1), 3) << "column " << x;
    const ViewObject* p_score = counter("Score");
    ASSERT_NE(p_score, nullptr);
    EXPECT_EQ(p_score->getSolidness(), INTANGIBLE);
    EXPECT_EQ(p_score->getAltitude(), 0);
}

TEST(Game, RecordScoreKeepsAPlayedGameAndPrintsItWithTheBest) {
    startWithSprites();
    new Menu;
    drawHUD();
    // The earlier best of 57 is above the 42 set below, so the printed best must come from this
    // file and not from the game just played.
    std::ofstream("kestrin.scores") << "57 2026-01-01\n";
    // Into play, and give up at once: the count-down then ends the loop.
    headless::type("pq");
    GameManager::getInstance().run(0);
    // Set once the loop has ended, so nothing in play can change the value before it is recorded.
    counter("Score")->setValue(42);
    testing::internal::CaptureStdout();
    recordScore();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "You gave up.\nScore 42, best 57\n");
    std::ifstream in("kestrin.scores");
    std::string best, game;
    std::getline(in, best);
    std::getline(in, game);
    // The best stays on the first line and the new game follows it. Its date varies, so only the
    // length is checked: "42 " is three characters and a year-month-day date ten, which makes 13.
    EXPECT_EQ(best, "57 2026-01-01");
    EXPECT_EQ(game.substr(0, 3), "42 ");
    EXPECT_EQ(game.size(), 13u) << game;
}

TEST(Game, RecordScoreAfterQuittingFromTheTitleDoesNothing) {
    startWithSprites();
    new Menu;
    drawHUD();
    // Without the "p" of the test above, this "q" is read at the title and no game is played.
    headless::type("q");
    GameManager::getInstance().run(0);
    testing::internal::CaptureStdout();
    recordScore();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("kestrin.scores"));
    EXPECT_FALSE(std::filesystem::exists("kestrin.scores.lock"));
}

TEST(Game, RecordScoreFirstSaysHowTheGameEnded) {
    startWithSprites();
    drawHUD();
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // way to end the game.
    const struct {
        const char* name;
        void (*end)(Player& player);
        const char* line;
    } cases[] = {
        {"the player's 'q'", [](Player&) { press('q'); }, "You gave up."},
        {"a zombie's touch", [](Player& player) { player.setIsAlive(false); },
         "Caught by a zombie."},
        // In play, with the terminal still there, only a signal ends the loop.
        {"neither", [](Player&) {}, "Stopped by a signal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player* const p_player = new Player;
        c.end(*p_player);
        testing::internal::CaptureStdout();
        recordScore();
        const std::string printed = testing::internal::GetCapturedStdout();
        // Compares only the first printed line; the score line after it is left to the other test.
        EXPECT_EQ(printed.substr(0, printed.find('\n')), c.line) << printed;
        // Takes this case's player out of the world, so that the next case is judged by its own
        // player and not by one whose game has already ended.
        WorldManager::getInstance().markForDelete(p_player);
        WorldManager::getInstance().update();
    }
}

TEST(Game, SpeedToPlayTakesOnlyAPlainDecimalNumberFromAQuarterToSixteen) {
    struct Case {
        const char* text;
        int result;
        double speed;
    };
    // A refused text gives -1 and a speed of 1. "0x10" and "1e1" would be 16 and 10 to strtod,
    // both within range, so they show that the form is checked as well as the value; 0.24 and
    // 16.01 lie just outside the limits.
    const Case cases[] = {
        {"1", 0, 1},        {"2", 0, 2},    {"0.5", 0, 0.5}, {"16.0", 0, 16},  {"0.25", 0, 0.25},
        {"007.50", 0, 7.5}, {"0", -1, 1},   {"0.24", -1, 1}, {"16.01", -1, 1}, {"", -1, 1},
        {"abc", -1, 1},     {"inf", -1, 1}, {"nan", -1, 1},  {"0x10", -1, 1},  {"1e1", -1, 1},
        {"2abc", -1, 1},    {" 2", -1, 1},  {"2 ", -1, 1},   {"+2", -1, 1},    {"-1", -1, 1},
        {".5", -1, 1},      {"2.", -1, 1},  {"1,5", -1, 1},  {"1.2.3", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        setenv("KESTRIN_SPEED", c.text, 1);
        // Starts at a value no row expects, so the 1 of a refused text must have been written by
        // the call.
        double speed = 0;
        EXPECT_EQ(speedToPlay(speed), c.result);
        EXPECT_EQ(speed, c.speed);
    }
    // With the variable absent the speed is 1 as for a refused text, but the result is 0 and not
    // -1.
    unsetenv("KESTRIN_SPEED");
    double speed = 0;
    EXPECT_EQ(speedToPlay(speed), 0);
    EXPECT_EQ(speed, 1) << "a replay asked for at no speed plays at the game's own";
}
