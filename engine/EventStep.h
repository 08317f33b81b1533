#pragma once

#include "Event.h"

// Sent to every object registered for it, once per pass of the game loop.
class EventStep : public Event {
public:
    EventStep();
};
