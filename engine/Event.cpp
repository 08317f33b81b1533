#include "Event.h"

#include <utility>

Event::Event() : eventType(UNDEFINED_EVENT) {}

Event::~Event() {}

void Event::setType(std::string new_type) { eventType = std::move(new_type); }
