#pragma once

#include <string>

inline const std::string UNDEFINED_EVENT = "__undefined__";

// The base of every event record; receivers tell the kinds apart by the type string alone.
class Event {
public:
    Event();
    virtual ~Event();

    void setType(std::string new_type);
    std::string getType() const;

private:
    std::string eventType;
};
