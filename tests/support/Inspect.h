#pragma once

#include "engine/Object.h"
#include "engine/ObjectList.h"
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

} // namespace inspect
