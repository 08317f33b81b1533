#pragma once

#include "Event.h"

// Sent by the world to an object whose move ended off the screen.
class EventOut : public Event {
public:
    EventOut();
};
