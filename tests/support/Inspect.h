#pragma once

#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/Utility.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"

#include <sstream>
#include <string>
#include <vector>

// Questions the tests ask of the log and the world.
namespace inspect {

// The log's lines without their time stamps.
inline std::vector<std::string> logLines() {
    std::istringstream in(headless::logText());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

// How often a whole log line with this message was written.
inline int logLines(const std::string& message) {
    const std::string log = headless::logText();
    const std::string line = " " + message + "\n";
    int n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        n++;
    return n;
}

inline bool inWorld(const Object* p_o) {
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        if (li.currentObject() == p_o)
            return true;
    return false;
}

// What the world's collision query answers for an object.
inline std::vector<Object*> collisions(Object* p_o) {
    std::vector<Object*> found;
    const ObjectList list = WorldManager::getInstance().isCollision(p_o);
    for (ObjectListIterator li = list.createIterator(); !li.isDone(); li.next())
        found.push_back(li.currentObject());
    return found;
}

// The collision query as a walk of the world's whole list: what the index must reproduce.
inline std::vector<Object*> fullScan(Object* p_o) {
    std::vector<Object*> found;
    const Box box = p_o->getBox();
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next()) {
        Object* const p_other = li.currentObject();
        if (p_other != nullptr && p_other != p_o && p_other->isSolid() &&
            boxIntersectBox(p_other->getBox(), box))
            found.push_back(p_other);
    }
    return found;
}

} // namespace inspect
