#pragma once

#include "Manager.h"

#include <string>

// Starts every other manager, runs the fixed-rate game loop and shuts the managers down again.
class GameManager : public Manager {
public:
    static GameManager& getInstance();

    bool isValid(std::string event_type) const override;
    using Manager::startUp;
    int startUp(long seed);
    void shutDown() override;

    void run(int frame_time);
    // One pass of the loop without its wait: step event, input, update, draw, swap.
    void pass();
    void setGameOver(bool new_game_over) { gameOver = gameOver || new_game_over; }
    int getFrameTime() const { return frameTime; }

private:
    GameManager();

    bool gameOver;
    int frameTime;
};
