#include "GameManager.h"

#include "Box.h"
#include "Clock.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "ResourceManager.h"
#include "Utility.h"
#include "WorldManager.h"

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
    while (!gameOver) {
        clock.delta();
        pass();
        const long long time_left = frameTime - clock.split();
        if (time_left < 0)
            LogManager::getInstance().writeLog("Taking too long");
        else
            usleep(static_cast<useconds_t>(sleepTime(time_left, frameTime) * 1000));
    }
    shutDown();
}

void GameManager::pass() {
    EventStep step;
    onEvent(&step);
    InputManager::getInstance().getInput();
    WorldManager& world = WorldManager::getInstance();
    world.update();
    world.draw();
    GraphicsManager::getInstance().swapBuffers();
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
