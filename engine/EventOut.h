#pragma once

#include "Event.h"

inline constexpr std::string_view OUT_EVENT = "__out__";

// Sent by the world to an object whose move ended off the screen.
class EventOut : public Event {
public:
    EventOut();
};
