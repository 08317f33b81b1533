#pragma once

#include "engine/EventKeyboard.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/game.h"
#include "support/Inspect.h"
#include "support/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// What the game's tests share: the real sprite catalogue, passes of the loop without its
// sleep, and questions about what the world holds.
namespace gametest {

// Starts the managers and loads the real sprites from the data folder (the working folder
// is the test's own, where the log goes).
inline void startWithSprites() {
    GameManager::getInstance();
    for (const SpriteFile& entry : SPRITE_CATALOGUE)
        ASSERT_EQ(ResourceManager::getInstance().loadSprite(
                      std::string(KESTRIN_DATA_DIR) + "/" + entry.file, entry.label),
                  0)
            << entry.file;
}

// One pass of the game loop, in its order, without the wait.
inline void pass() { Scene::pass(); }

// Step events only, as the loop sends them to every object that asked.
inline void steps(int count) {
    for (int i = 0; i < count; i++) {
        EventStep step;
        GameManager::getInstance().onEvent(&step);
    }
}

// A key as the input manager would deliver it.
inline void press(int key) {
    EventKeyboard keyboard;
    keyboard.setKey(key);
    InputManager::getInstance().onEvent(&keyboard);
}

inline std::vector<Object*> objectsOfType(const std::string& type) {
    std::vector<Object*> found;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        if (li.currentObject()->getType() == type)
            found.push_back(li.currentObject());
    return found;
}

inline int countOfType(const std::string& type) {
    return static_cast<int>(objectsOfType(type).size());
}

// The newest object of a type, or null.
inline Object* lastOfType(const std::string& type) {
    const std::vector<Object*> found = objectsOfType(type);
    return found.empty() ? nullptr : found.back();
}

using inspect::inWorld;
using inspect::logged;
using inspect::logLines;

// The on-screen counter with this label, or null.
inline ViewObject* counter(const std::string& label) {
    for (Object* p_o : objectsOfType("ViewObject")) {
        ViewObject* const p_view = dynamic_cast<ViewObject*>(p_o);
        if (p_view != nullptr && p_view->getViewString() == label)
            return p_view;
    }
    return nullptr;
}

inline std::string spriteLabel(const Object* p_o) {
    return p_o->getSprite() == nullptr ? "" : p_o->getSprite()->getLabel();
}

// The first seed after which the generator's next draws satisfy `wanted`; tests seed with it
// right before the draws they rely on, so the predicate states what they rely on.
template <typename Draws> unsigned seedWhere(Draws wanted) {
    for (unsigned seed = 1; seed < 1000000; seed++) {
        srandom(seed);
        if (wanted())
            return seed;
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return 1;
}

// An object that only hears one kind of event, touching nothing and drawn nowhere.
struct Listener : Object {
    explicit Listener(std::string_view event_type) {
        setSolidness(INTANGIBLE);
        // Off the screen, so that drawing passes it by.
        setPosition(Position(-10, -10));
        registerInterest(std::string(event_type));
    }
};

// Counts the step events the loop sends.
struct StepCounter : Listener {
    int count = 0;
    StepCounter() : Listener(STEP_EVENT) {}
    int eventHandler(Event* p_e) override {
        if (p_e->getType() != STEP_EVENT)
            return 0;
        count++;
        return 1;
    }
};

} // namespace gametest
