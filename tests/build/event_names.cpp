// What a game writer writes with the event-name constants, compiled against the headers as a
// game includes them: each constant passes straight to every operation that takes an event type,
// and compares with an event's type, either way round.
#include <kestrin/EventCollision.h>
#include <kestrin/EventKeyboard.h>
#include <kestrin/EventMouse.h>
#include <kestrin/EventOut.h>
#include <kestrin/EventStep.h>
#include <kestrin/EventView.h>
#include <kestrin/GameManager.h>
#include <kestrin/InputManager.h>
#include <kestrin/Object.h>
#include <kestrin/WorldManager.h>

#include <string>
#include <string_view>

class Watcher : public Object {
public:
    Watcher() {
        // The argument here is an EventName variable, while the calls below pass the constants by
        // name; both forms must compile.
        for (const EventName& name : NAMES) {
            registerInterest(name);
            unregisterInterest(name);
        }
        registerInterest(STEP_EVENT);
        registerInterest(KEYBOARD_EVENT);
        registerInterest(MOUSE_EVENT);
        registerInterest(COLLISION_EVENT);
        registerInterest(OUT_EVENT);
        registerInterest(VIEW_EVENT);
        unregisterInterest(VIEW_EVENT);
        GameManager::getInstance().registerInterest(this, STEP_EVENT);
        GameManager::getInstance().unregisterInterest(this, STEP_EVENT);
        InputManager::getInstance().registerInterest(this, KEYBOARD_EVENT);
        InputManager::getInstance().unregisterInterest(this, MOUSE_EVENT);
        WorldManager::getInstance().registerInterest(this, UNDEFINED_EVENT);
        WorldManager::getInstance().unregisterInterest(this, UNDEFINED_EVENT);
    }

    int eventHandler(Event* p_e) override {
        // The two halves ask the same question with the operands swapped, so a comparison that
        // works only with the constant on one side fails to compile.
        if (p_e->getType() == STEP_EVENT || STEP_EVENT == p_e->getType())
            return 1;
        if (p_e->getType() != OUT_EVENT && OUT_EVENT != p_e->getType())
            return 0;
        // Only an out event gets this far, so the result is 1 when isKind agrees with getType.
        return p_e->isKind(OUT_EVENT) ? 1 : 0;
    }

private:
    // Being constexpr, the array needs EventName to stay a literal type: a constructor that could
    // not run at compile time would break this line.
    static constexpr EventName NAMES[] = {UNDEFINED_EVENT, STEP_EVENT, KEYBOARD_EVENT, MOUSE_EVENT,
                                          COLLISION_EVENT, OUT_EVENT,  VIEW_EVENT};
};

bool acceptsEveryName() {
    Event event;
    event.setType(COLLISION_EVENT);
    // Copy-initialisation needs an implicit conversion to std::string; the explicit form on the
    // next line must also resolve without ambiguity.
    const std::string as_string = VIEW_EVENT;
    const std::string as_before = std::string(STEP_EVENT);
    const std::string_view as_view = KEYBOARD_EVENT;
    // True only if the managers also tell the names apart: the game manager turns down the mouse
    // event that the input manager accepts.
    return WorldManager::getInstance().isValid(VIEW_EVENT) &&
           !GameManager::getInstance().isValid(MOUSE_EVENT) &&
           InputManager::getInstance().isValid(MOUSE_EVENT) && event.getType() == COLLISION_EVENT &&
           as_string == VIEW_EVENT && as_before == STEP_EVENT && as_view == KEYBOARD_EVENT &&
           UNDEFINED_EVENT == "__undefined__";
}
