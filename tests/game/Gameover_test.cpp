/*
 * Checks what a game-over object is when built and that the engine's run ends on the 151st step
 * after that, with or without its picture. StepCounter counts the steps, so its count after run
 * returns tells how long the game lasted.
 */
#include "GameTest.h"

#include "engine/GameManager.h"
#include "game/Gameover.h"

#include <gtest/gtest.h>

#include <string>

using namespace gametest;

// The picture lies below a 24-row screen, so it is never drawn; the count-down runs anyway.
TEST(Gameover, EndsTheGameOnTheStep151) {
    startWithSprites();
    StepCounter* p_steps = new StepCounter;
    Gameover* p_gameover = new Gameover;
    EXPECT_EQ(p_gameover->getType(), "Gameover");
    EXPECT_EQ(p_gameover->getSolidness(), PASSABLE);
    EXPECT_EQ(p_gameover->getPosition().getX(), 50);
    EXPECT_EQ(p_gameover->getPosition().getY(), 30);
    EXPECT_EQ(spriteLabel(p_gameover), "gameover");
    EXPECT_EQ(p_gameover->getSpriteSlowdown(), 9);

    GameManager::getInstance().run(0);
    EXPECT_EQ(p_steps->count, 151);
}

TEST(Gameover, WithoutItsPictureLogsAndStillCountsDown) {
    GameManager::getInstance();
    StepCounter* p_steps = new StepCounter;
    steps(100);
    const Gameover* p_gameover = new Gameover;
    EXPECT_TRUE(logged("Gameover::Gameover: Sprite gameover does not exist"));
    EXPECT_EQ(p_gameover->getSprite(), nullptr);
    GameManager::getInstance().run(0);
    // The counter is 100 steps older than the Gameover, so it ends at 251.
    EXPECT_EQ(p_steps->count, 100 + 151);
}
