/*
 * Builds view events, typed by either constructor; a default one has an empty tag, value 0 and
 * delta off.
 */
#include "EventView.h"

#include <utility>

EventView::EventView() : value(0), delta(false) { setType(VIEW_EVENT); }

EventView::EventView(std::string new_tag, int new_value, bool new_delta)
    : tag(std::move(new_tag)), value(new_value), delta(new_delta) {
    setType(VIEW_EVENT);
}

void EventView::setTag(std::string new_tag) { tag = std::move(new_tag); }
