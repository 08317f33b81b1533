/*
 * Keeps two parallel arrays, event type names and the objects registered for them, filled from the
 * front up to eventListCount. registerInterest() takes only types that isValid() accepts, which in
 * this base is none, so a derived manager overrides it to receive registrations. onEvent() looks
 * up the event's type and calls the handlers in order of registration.
 */
#include "Manager.h"

#include "Event.h"
#include "Object.h"

#include <utility>

Manager::Manager() : eventListCount(0), started(false) {}

Manager::~Manager() {}

bool Manager::isValid(std::string) const { return false; }

int Manager::startUp() { return 0; }

void Manager::shutDown() {
    for (int i = 0; i < eventListCount; i++) {
        eventName[i].clear();
        objList[i].clear();
    }
    eventListCount = 0;
}

int Manager::registerInterest(Object* p_o, std::string event_type) {
    if (!isValid(event_type))
        return -1;
    for (int i = 0; i < eventListCount; i++)
        if (eventName[i] == event_type)
            return objList[i].insert(p_o);
    // Checked only after the search, so a full table still takes objects for types it already
    // holds.
    if (eventListCount == MAX_EVENTS)
        return -1;
    eventName[eventListCount] = std::move(event_type);
    objList[eventListCount].insert(p_o);
    eventListCount++;
    return 0;
}

int Manager::unregisterInterest(Object* p_o, std::string event_type) {
    for (int i = 0; i < eventListCount; i++) {
        if (eventName[i] != event_type)
            continue;
        objList[i].remove(p_o);
        if (objList[i].isEmpty()) {
            // Closes the gap so used slots stay contiguous: with three slots and i = 0, slots 1
            // and 2 move to 0 and 1, and slot 2 is cleared.
            for (int j = i; j < eventListCount - 1; j++) {
                eventName[j] = std::move(eventName[j + 1]);
                objList[j] = objList[j + 1];
            }
            eventListCount--;
            eventName[eventListCount].clear();
            objList[eventListCount].clear();
        }
        break;
    }
    return 0;
}

void Manager::onEvent(Event* p_event) {
    const std::string& type = p_event->getType();
    for (int i = 0; i < eventListCount; i++) {
        if (eventName[i] != type)
            continue;
        // The live list, so that an object registering during this delivery receives it too.
        for (ObjectListIterator li = objList[i].createIterator(); !li.isDone(); li.next())
            li.currentObject()->eventHandler(p_event);
        return;
    }
}
