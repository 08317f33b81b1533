#pragma once

#include "ObjectList.h"

#include <string>

class Event;
class Object;

const int MAX_EVENTS = 100;

// The base of the six managers: a started flag and the registry of which objects want which
// event types.
class Manager {
public:
    Manager();
    virtual bool isValid(std::string event_type) const;
    virtual ~Manager();
    virtual int startUp();
    virtual void shutDown();

    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    bool isStarted() const { return started; }
    int registerInterest(Object* p_o, std::string event_type);
    int unregisterInterest(Object* p_o, std::string event_type);
    void onEvent(Event* p_event);

protected:
    void setStarted(bool new_started) { started = new_started; }

private:
    int eventListCount;
    std::string eventName[MAX_EVENTS];
    ObjectList objList[MAX_EVENTS];
    bool started;
};
