#pragma once

#include <string>
#include <string_view>

// Event names are constants of known length, here and beside each kind of event: handlers
// compare types with them on every delivery, and such a comparison is a few instructions.
inline constexpr std::string_view UNDEFINED_EVENT = "__undefined__";

// The base of every event record; receivers tell the kinds apart by the type string alone.
class Event {
public:
    Event();
    virtual ~Event();

    void setType(std::string new_type);
    // Handlers compare the type of every event they receive; a reference spares them a copy.
    const std::string& getType() const { return eventType; }

private:
    std::string eventType;
};
