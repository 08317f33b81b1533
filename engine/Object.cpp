#include "Object.h"

#include "Event.h"
#include "EventKeyboard.h"
#include "EventMouse.h"
#include "EventStep.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "Sprite.h"
#include "WorldManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

const char BASE_TYPE[] = "Object";

// Each event type belongs to one manager: steps to the loop, input to the input manager, the
// rest to the world.
Manager& managerFor(const std::string& event_type) {
    if (event_type == STEP_EVENT)
        return GameManager::getInstance();
    if (event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT)
        return InputManager::getInstance();
    return WorldManager::getInstance();
}

// Every type string set so far, in the order of first use: a type's number is its place here.
std::vector<std::string>& knownTypes() {
    static std::vector<std::string> known;
    return known;
}

} // namespace

// Every field has its value before the object enters the world, whose index reads its box and
// solidness on entry.
Object::Object()
    : typeNumber(typeNumberOf(BASE_TYPE)), type(BASE_TYPE), altitude(0), xVelocity(0.0f),
      xVelocityCountdown(1.0f), yVelocity(0.0f), yVelocityCountdown(1.0f), solidness(BLOCKING),
      p_sprite(nullptr), centered(false), spriteIndex(0), spriteSlowdown(1), spriteSlowdownCount(0),
      indexEntry(NOT_INDEXED) {
    WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
    WorldManager::getInstance().removeObject(this);
    // Withdrawn from the back, so each withdrawal finds its name without shifting the others.
    while (!eventName.empty())
        if (unregisterInterest(eventName.back()) == -1)
            break;
}

void Object::setType(std::string new_type) {
    type = std::move(new_type);
    typeNumber = typeNumberOf(type);
}

int Object::typeNumberOf(std::string_view type) {
    std::vector<std::string>& known = knownTypes();
    const auto found = std::find(known.begin(), known.end(), type);
    if (found != known.end())
        return static_cast<int>(found - known.begin());
    known.emplace_back(type);
    return static_cast<int>(known.size()) - 1;
}

int Object::eventHandler(Event*) { return 0; }

int Object::registerInterest(std::string event_type) {
    if (eventName.size() == MAX_OBJECT_EVENTS)
        return -1;
    if (managerFor(event_type).registerInterest(this, event_type) == -1)
        return -1;
    eventName.push_back(std::move(event_type));
    return 0;
}

int Object::unregisterInterest(std::string event_type) {
    const auto found = std::find(eventName.begin(), eventName.end(), event_type);
    if (found == eventName.end())
        return -1;
    if (managerFor(event_type).unregisterInterest(this, event_type) == -1)
        return -1;
    eventName.erase(found);
    return 0;
}

int Object::setAltitude(int new_altitude) {
    if (new_altitude < 0 || new_altitude > MAX_ALTITUDE)
        return -1;
    altitude = new_altitude;
    return 0;
}

void Object::setSprite(Sprite* p_new_sprite) { setSprite(p_new_sprite, true); }

void Object::setSprite(Sprite* p_new_sprite, bool set_box) {
    p_sprite = p_new_sprite;
    if (set_box)
        setBox(Box(position, p_sprite->getWidth(), p_sprite->getHeight()));
}

int Object::setSolidness(Solidness new_solid) {
    if (new_solid != BLOCKING && new_solid != PASSABLE && new_solid != INTANGIBLE)
        return -1;
    solidness = new_solid;
    if (indexEntry != NOT_INDEXED)
        reindex();
    return 0;
}

void Object::reindex() { WorldManager::getInstance().reindexObject(this); }

int Object::velocityStep(float velocity, float& countdown) {
    countdown -= std::fabs(velocity);
    if (countdown > 0)
        return 0;
    const int spaces = static_cast<int>(std::floor(static_cast<double>(1.0f - countdown)));
    countdown = static_cast<float>(std::fmod(static_cast<double>(countdown), 1.0) + 1.0);
    return velocity > 0 ? spaces : -spaces;
}

void Object::draw() {
    int index = spriteIndex;
    if (p_sprite == nullptr) {
        LogManager::getInstance().writeLog("Object::draw() p_sprite == null");
        return;
    }
    // The sprite's own frame, not a copy: a large frame's copy would allocate on every draw.
    GraphicsManager::getInstance().drawFrame(position, p_sprite->frameAt(index), centered,
                                             p_sprite->getColor());
    if (spriteSlowdown == 0)
        return;
    int count = spriteSlowdownCount + 1;
    if (count >= spriteSlowdown) {
        count = 0;
        index++;
        if (index >= p_sprite->getFrameCount())
            index = 0;
    }
    spriteSlowdownCount = count;
    spriteIndex = index;
}
