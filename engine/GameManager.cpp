#include "GameManager.h"

#include "Box.h"
#include "Clock.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "ResourceManager.h"
#include "WorldManager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

GameManager::GameManager() : gameOver(false), frameTime(33) {
    startUp(static_cast<long>(std::time(nullptr)));
}

GameManager& GameManager::getInstance() {
    static GameManager gm;
    return gm;
}

bool GameManager::isValid(std::string event_type) const { return event_type == STEP_EVENT; }

int GameManager::startUp(long seed) {
    LogManager& log = LogManager::getInstance();
    log.writeLog("LogManager started");
    WorldManager& world = WorldManager::getInstance();
    log.writeLog("WorldManager started");
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    log.writeLog("GraphicsManager started");
    InputManager::getInstance();
    log.writeLog("InputManager Started");
    ResourceManager::getInstance();
    log.writeLog("ResourceManager started");

    const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
    world.setBoundary(screen);
    world.setView(screen);
    srandom(static_cast<unsigned int>(seed));
    return 0;
}

void GameManager::run(int frame_time) {
    frameTime = frame_time;
    Clock clock;
    WorldManager& world = WorldManager::getInstance();
    InputManager& input = InputManager::getInstance();
    GraphicsManager& graphics = GraphicsManager::getInstance();
    while (!gameOver) {
        clock.delta();
        EventStep step;
        onEvent(&step);
        input.getInput();
        world.update();
        world.draw();
        graphics.swapBuffers();
        const long long time_left = frameTime - clock.split();
        // A real-time clock stepped backwards would make the time left as long as the step;
        // no pass waits longer than one frame.
        if (time_left >= 0)
            usleep(static_cast<useconds_t>(std::min<long long>(time_left, frameTime) * 1000));
        else
            LogManager::getInstance().writeLog("Taking too long");
    }
    shutDown();
}

void GameManager::shutDown() {
    LogManager& log = LogManager::getInstance();
    log.writeLog("GameManager::shutDown: started shutting down");
    ResourceManager::getInstance().shutDown();
    log.writeLog("GameManager::shutDown: shut down resource manager");
    InputManager::getInstance().shutDown();
    log.writeLog("GameManager::shutDown: shut down input manager");
    GraphicsManager::getInstance().shutDown();
    log.writeLog("GameManager::shutDown: shut down graphics manager");
    WorldManager::getInstance().Manager::shutDown();
    log.writeLog("GameManager::shutDown: shut down world manager");
    log.writeLog("GameManager::shutDown: about to shut down log manager");
    log.shutDown();
}
