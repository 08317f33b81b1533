#pragma once

#include "Box.h"
#include "Position.h"

#include <string>
#include <string_view>
#include <vector>

class Event;
class Sprite;

const int MAX_OBJECT_EVENTS = 100;
const int MAX_ALTITUDE = 4;

enum Solidness {
    BLOCKING = 0,
    PASSABLE = 1,
    INTANGIBLE = 2,
};

// Everything that lives in the world: it enters the world when built and leaves when destroyed.
class Object {
public:
    Object();
    virtual ~Object();
    virtual int eventHandler(Event* p_e);
    virtual void draw();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void setType(std::string new_type);
    // Handlers compare types on every contact; a reference spares them a copy.
    const std::string& getType() const { return type; }
    // The number of the type string: equal strings, and only they, have equal numbers, so the
    // handlers of a crowd, which compare types on every contact, can compare numbers instead.
    // It is worked out whenever the type is set.
    int getTypeNumber() const { return typeNumber; }
    static int typeNumberOf(std::string_view type);

    // The world's index follows every change of box or solidness of an object in the world.
    void setPosition(Position new_pos) {
        position = new_pos;
        box.setCorner(new_pos);
        if (indexEntry != NOT_INDEXED)
            reindex();
    }
    Position getPosition() const { return position; }
    void setBox(Box new_box) {
        box = new_box;
        if (indexEntry != NOT_INDEXED)
            reindex();
    }
    Box getBox() const { return box; }

    int registerInterest(std::string event_type);
    int unregisterInterest(std::string event_type);

    int setAltitude(int new_altitude);
    int getAltitude() const { return altitude; }
    void setSprite(Sprite* p_new_sprite);
    void setSprite(Sprite* p_new_sprite, bool set_box);
    Sprite* getSprite() const { return p_sprite; }
    void setCentered(bool new_centered) { centered = new_centered; }
    bool isCentered() const { return centered; }
    void setSpriteIndex(int new_index) { spriteIndex = new_index; }
    int getSpriteIndex() const { return spriteIndex; }
    void setSpriteSlowdown(int new_slowdown) { spriteSlowdown = new_slowdown; }
    int getSpriteSlowdown() const { return spriteSlowdown; }
    void setSpriteSlowdownCount(int new_count) { spriteSlowdownCount = new_count; }
    int getSpriteSlowdownCount() const { return spriteSlowdownCount; }

    void setXVelocity(float new_x_velocity) {
        xVelocity = new_x_velocity;
        xVelocityCountdown = 1.0f;
    }
    float getXVelocity() const { return xVelocity; }
    void setYVelocity(float new_y_velocity) {
        yVelocity = new_y_velocity;
        yVelocityCountdown = 1.0f;
    }
    float getYVelocity() const { return yVelocity; }
    // The world update asks both of every object each pass; most are still, so that case is inline.
    int getXVelocityStep() {
        return xVelocity == 0 ? 0 : velocityStep(xVelocity, xVelocityCountdown);
    }
    int getYVelocityStep() {
        return yVelocity == 0 ? 0 : velocityStep(yVelocity, yVelocityCountdown);
    }

    int setSolidness(Solidness new_solid);
    Solidness getSolidness() const { return solidness; }
    bool isSolid() const { return solidness == BLOCKING || solidness == PASSABLE; }

private:
    friend class SpatialGrid;
    static constexpr int NOT_INDEXED = -1;

    static int velocityStep(float velocity, float& countdown);
    void reindex();

    // First, beside the table of virtual functions: a crowd's every contact reads both of the
    // other object, which so cost it one cache line.
    int typeNumber;
    std::string type;
    Position position;
    // Held apart from the object: the world's passes read every object's type, box and
    // solidness, and a hundred names inside would spread each object over three kilobytes.
    std::vector<std::string> eventName;
    int altitude;
    float xVelocity;
    float xVelocityCountdown;
    float yVelocity;
    float yVelocityCountdown;
    Solidness solidness;
    Sprite* p_sprite;
    bool centered;
    int spriteIndex;
    int spriteSlowdown;
    int spriteSlowdownCount;
    Box box;
    // The world index's entry for this object's first occurrence in the world's list.
    int indexEntry;
};
