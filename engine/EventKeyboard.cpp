/*
 * Builds a key event typed for the keyboard, its key 0 until set.
 */
#include "EventKeyboard.h"

EventKeyboard::EventKeyboard() : keyVal(0) { setType(KEYBOARD_EVENT); }
