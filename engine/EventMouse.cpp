/*
 * Builds a mouse event whose action stays undefined until one is set.
 */
#include "EventMouse.h"

EventMouse::EventMouse() : mouseAction(UNDEFINED_MOUSE_ACTION), mouseX(0), mouseY(0) {
    setType(MOUSE_EVENT);
}
