/*
 * Keeps a number current from view events and draws it after its label. The constructor subscribes
 * to VIEW_EVENT; eventHandler() then changes the value when an event's tag equals the label, and
 * draw() builds the text anew from both. The screen position is worked out in setLocation() alone,
 * from the view's size and the border flag at that moment.
 */
#include "ViewObject.h"

#include "EventView.h"
#include "GraphicsManager.h"
#include "Utility.h"
#include "WorldManager.h"

#include <utility>

ViewObject::ViewObject() : value(0), border(true), color(7) {
    setSolidness(INTANGIBLE);
    setType("ViewObject");
    setValue(0);
    setBorder(true);
    setLocation(TOP_CENTER);
    setColor(7);
    registerInterest(VIEW_EVENT);
}

ViewObject::~ViewObject() {}

// setBorder() only stores its flag, so a counter already placed keeps its row until this runs
// again.
void ViewObject::setLocation(ViewObjectLocation new_location) {
    const Box view = WorldManager::getInstance().getView();
    const int h = view.getHorizontal();
    const int v = view.getVertical();
    const int top = border ? 1 : 0;
    const int bottom = border ? v - 1 : v;
    switch (new_location) {
    case TOP_LEFT:
        setPosition(Position(h / 6, top));
        break;
    case TOP_CENTER:
        // Multiplying before dividing keeps the column exact: for a width of 80, 3 * 80 / 6 is 40,
        // while 3 * (80 / 6) would be 39.
        setPosition(Position(3 * h / 6, top));
        break;
    case TOP_RIGHT:
        setPosition(Position(5 * h / 6, top));
        break;
    case BOTTOM_LEFT:
        setPosition(Position(h / 6, bottom));
        break;
    case BOTTOM_CENTER:
        setPosition(Position(3 * h / 6, bottom));
        break;
    case BOTTOM_RIGHT:
        setPosition(Position(5 * h / 6, bottom));
        break;
    default:
        setPosition(Position(0, 0));
        break;
    }
}

void ViewObject::setViewString(std::string new_view_string) {
    viewString = std::move(new_view_string);
}

int ViewObject::eventHandler(Event* p_e) {
    if (!p_e->isKind(VIEW_EVENT))
        return 0;
    const EventView* p_view_event = static_cast<const EventView*>(p_e);
    if (p_view_event->getTag() != viewString)
        return 0;
    // From a value of 5, an event carrying 2 gives 7 as a delta and 2 otherwise.
    if (p_view_event->getDelta())
        value += p_view_event->getValue();
    else
        value = p_view_event->getValue();
    return 1;
}

void ViewObject::draw() {
    // One buffer for every counter's text, which keeps its room from pass to pass.
    static std::string text;
    text.clear();
    if (border)
        text += ' ';
    text += viewString;
    text += ' ';
    text += intToString(value);
    text += ' ';
    GraphicsManager::getInstance().drawString(getPosition(), text, CENTER_JUSTIFIED, color);
}
