/*
 * Carries a mouse action and its cell, each set separately after construction.
 */
#pragma once

#include "Event.h"

enum MouseActionList {
    LEFT_BUTTON_CLICK = 0,
    // Differs from 0, so an event whose action was never set does not pass for a left click.
    UNDEFINED_MOUSE_ACTION = 4,
};

// A click of the first mouse button at a terminal cell.
class EventMouse : public Event {
public:
    EventMouse();

    void setMouseAction(MouseActionList new_action) { mouseAction = new_action; }
    MouseActionList getMouseAction() const { return mouseAction; }
    void setMouseX(int new_x) { mouseX = new_x; }
    void setMouseY(int new_y) { mouseY = new_y; }
    int getMouseX() const { return mouseX; }
    int getMouseY() const { return mouseY; }

private:
    MouseActionList mouseAction;
    int mouseX;
    int mouseY;
};
