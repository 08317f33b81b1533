#pragma once

#include <string>

inline const std::string UNDEFINED_EVENT = "__undefined__";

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
