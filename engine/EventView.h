#pragma once

#include "Event.h"

// Sets or changes the value of the on-screen counters whose label equals the tag.
class EventView : public Event {
public:
    EventView();
    EventView(std::string new_tag, int new_value, bool new_delta);

    void setTag(std::string new_tag);
    std::string getTag() const { return tag; }
    void setValue(int new_value) { value = new_value; }
    int getValue() const { return value; }
    void setDelta(bool new_delta) { delta = new_delta; }
    bool getDelta() const { return delta; }

private:
    std::string tag;
    int value;
    bool delta;
};
