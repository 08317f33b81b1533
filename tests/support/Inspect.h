#pragma once

#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/Utility.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"

#include <regex>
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

// The log's lines from the one numbered `first` (from 0) on, without their time stamps.
inline std::vector<std::string> logLinesSince(size_t first) {
    const std::vector<std::string> lines = logLines();
    return first >= lines.size() ? std::vector<std::string>()
                                 : std::vector<std::string>(lines.begin() + first, lines.end());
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

inline bool logged(const std::string& message) { return logLines(message) > 0; }

// The log's lines that do not start with a time stamp, and a last line left unfinished.
inline std::vector<std::string> unstampedLogLines() {
    static const std::regex stamp("([01][0-9]|2[0-3]):[0-5][0-9]:([0-5][0-9]|60) ");
    const std::string text = headless::logText();
    std::istringstream in(text);
    std::vector<std::string> unstamped;
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (line.size() < 9 || !std::regex_match(line.substr(0, 9), stamp))
            unstamped.push_back(line);
        last = line;
    }
    if (!text.empty() && text.back() != '\n')
        unstamped.push_back("unfinished: " + last);
    return unstamped;
}

inline bool inWorld(const Object* p_o) {
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        if (li.currentObject() == p_o)
            return true;
    return false;
}

// A list's objects in its order, for comparing in tests.
inline std::vector<Object*> objectsIn(const ObjectList& list) {
    std::vector<Object*> objects;
    for (ObjectListIterator li = list.createIterator(); !li.isDone(); li.next())
        objects.push_back(li.currentObject());
    return objects;
}

// What the world's collision query answers for an object.
inline std::vector<Object*> collisions(Object* p_o) {
    return objectsIn(WorldManager::getInstance().isCollision(p_o));
}

// The collision query as first written, a walk of the world's whole list: what the world's index
// must answer, and what the benchmarks time it against.
inline ObjectList fullScan(const ObjectList& world_list, Object* p_o) {
    ObjectList found;
    const Box box = p_o->getBox();
    for (ObjectListIterator li = world_list.createIterator(); !li.isDone(); li.next()) {
        Object* const p_other = li.currentObject();
        if (p_other != nullptr && p_other != p_o && p_other->isSolid() &&
            boxIntersectBox(p_other->getBox(), box))
            found.insert(p_other);
    }
    return found;
}

inline std::vector<Object*> fullScan(Object* p_o) {
    return objectsIn(fullScan(WorldManager::getInstance().getAllObjects(), p_o));
}

} // namespace inspect
