/*
 * Shows the title and turns a key press into the start of play or the end of the program. Starting
 * is indirect: the key handler only marks the menu for deletion, and the destructor then creates
 * the player and the first zombie.
 */
#include "Menu.h"

#include "engine/EventKeyboard.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Player.h"
#include "game/Zombie.h"

Menu::Menu() {
    p_titleSprite = ResourceManager::getInstance().getSprite("titleScreen");
    if (p_titleSprite == nullptr) {
        LogManager::getInstance().writeLog("Menu::Menu: Sprite titleScreen not found");
    } else {
        setSprite(p_titleSprite);
        setSpriteSlowdown(10);
    }
    registerInterest(KEYBOARD_EVENT);
    setType("Menu");
    setPosition(Position(20, 20));
}

// Play begins when the world deletes the title screen.
Menu::~Menu() {
    new Player;
    new Zombie;
}

int Menu::eventHandler(Event* p_e) {
    if (!p_e->isKind(KEYBOARD_EVENT))
        return 0;
    kbd(static_cast<EventKeyboard*>(p_e));
    return 1;
}

void Menu::kbd(EventKeyboard* p_keyboard_event) {
    switch (p_keyboard_event->getKey()) {
    case 'p':
        // Marking rather than deleting here lets this handler return while the menu still exists.
        WorldManager::getInstance().markForDelete(this);
        break;
    case 'q':
        GameManager::getInstance().setGameOver(true);
        break;
    default:
        break;
    }
}
