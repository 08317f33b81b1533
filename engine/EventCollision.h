#pragma once

#include "Event.h"
#include "Position.h"

class Object;

// A moving object (object 1) meeting another (object 2) on its way to a position.
class EventCollision : public Event {
public:
    EventCollision();
    EventCollision(Object* p_o1, Object* p_o2, Position p);

    Object* getObject1() const { return p_obj1; }
    void setObject1(Object* p_new_o1) { p_obj1 = p_new_o1; }
    Object* getObject2() const { return p_obj2; }
    void setObject2(Object* p_new_o2) { p_obj2 = p_new_o2; }
    Position getPosition() const { return pos; }
    void setPosition(Position new_pos) { pos = new_pos; }

private:
    Position pos;
    Object* p_obj1;
    Object* p_obj2;
};
