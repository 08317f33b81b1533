/*
 * Shows the closing picture and counts step events until it tells the game manager to stop.
 */
#include "Gameover.h"

#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"

Gameover::Gameover() {
    p_gameoverSprite = ResourceManager::getInstance().getSprite("gameover");
    if (p_gameoverSprite == nullptr) {
        LogManager::getInstance().writeLog("Gameover::Gameover: Sprite gameover does not exist");
    } else {
        setSprite(p_gameoverSprite);
        setSpriteSlowdown(9);
    }
    registerInterest(STEP_EVENT);
    timeToLive = 150;
    setType("Gameover");
    setSolidness(PASSABLE);
    setPosition(Position(50, 30));
}

Gameover::~Gameover() {}

int Gameover::eventHandler(Event* p_e) {
    if (!p_e->isKind(STEP_EVENT))
        return 0;
    // The test comes before the decrement, so 150 step events bring the count down to 0 and the
    // 151st ends the game.
    if (timeToLive <= 0)
        GameManager::getInstance().setGameOver(true);
    timeToLive--;
    return 1;
}
