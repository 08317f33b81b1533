/*
 * Builds collision events, typed from construction; the default one holds null objects until set.
 */
#include "EventCollision.h"

EventCollision::EventCollision() : p_obj1(nullptr), p_obj2(nullptr) { setType(COLLISION_EVENT); }

EventCollision::EventCollision(Object* p_o1, Object* p_o2, Position p)
    : pos(p), p_obj1(p_o1), p_obj2(p_o2) {
    setType(COLLISION_EVENT);
}
