#pragma once

#include "Event.h"

// One key read from the terminal: a character code or a curses key code.
class EventKeyboard : public Event {
public:
    EventKeyboard();

    void setKey(int new_key) { keyVal = new_key; }
    int getKey() const { return keyVal; }

private:
    int keyVal;
};
