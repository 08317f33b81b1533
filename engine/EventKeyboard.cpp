#include "EventKeyboard.h"

EventKeyboard::EventKeyboard() : keyVal(0) { setType(std::string(KEYBOARD_EVENT)); }
