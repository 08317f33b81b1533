#include "Utility.h"

#include "WorldManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

char* ugetTimeString() {
    static char timeStr[30];
    const std::time_t now = std::time(nullptr);
    const std::tm* p_time = std::localtime(&now);
    std::snprintf(timeStr, sizeof(timeStr), "%02d:%02d:%02d", p_time->tm_hour, p_time->tm_min,
                  p_time->tm_sec);
    return timeStr;
}

// The counters draw their values every pass; a short string needs no allocation.
std::string intToString(int number) { return std::to_string(number); }

// A bound of 0 or less has no values to choose from; 0 keeps callers safe.
int randomStart(int bound) { return bound > 0 ? static_cast<int>(random() % bound) : 0; }

long long sleepTime(long long time_left, long long frame_time) {
    // With a frame time of 33, 50 left gives 33 and -5 left gives 0.
    return std::min(std::max(time_left, 0LL), std::max(frame_time, 0LL));
}

bool positionsIntersect(Position a, Position b) {
    return a.getX() == b.getX() && a.getY() == b.getY();
}

Position worldToView(Position world_pos) {
    const Position corner = WorldManager::getInstance().getView().getCorner();
    return Position(world_pos.getX() - corner.getX(), world_pos.getY() - corner.getY());
}
