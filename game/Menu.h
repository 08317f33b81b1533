#pragma once

#include "engine/Object.h"

class EventKeyboard;
class Sprite;

// The title screen: waits for 'p' to start play or 'q' to end the program.
class Menu : public Object {
public:
    Menu();
    ~Menu() override;
    int eventHandler(Event* p_e) override;

    void kbd(EventKeyboard* p_keyboard_event);

private:
    Sprite* p_titleSprite;
};
