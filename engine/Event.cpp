#include "Event.h"

#include <utility>

namespace {

// The kind of a type string that names none of the engine's event types.
const int OTHER_KIND = -1;

int kindOf(const std::string& type) {
    for (const EventName& name : EventName::ENGINE_NAMES)
        if (type == name)
            return name.getKind();
    return OTHER_KIND;
}

} // namespace

Event::Event() : eventType(UNDEFINED_EVENT), kind(UNDEFINED_EVENT.getKind()) {}

Event::~Event() {}

void Event::setType(std::string new_type) {
    eventType = std::move(new_type);
    kind = kindOf(eventType);
}

void Event::setType(EventName name) {
    eventType = name;
    kind = name.getKind();
}
