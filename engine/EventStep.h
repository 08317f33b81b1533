#pragma once

#include "Event.h"

inline constexpr std::string_view STEP_EVENT = "__step__";

// Sent to every object registered for it, once per pass of the game loop.
class EventStep : public Event {
public:
    EventStep();
};
