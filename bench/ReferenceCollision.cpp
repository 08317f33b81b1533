/*
 * Tests one object's box against each object of the list in turn and collects the solid ones that
 * intersect it, leaving out the asking object itself.
 */
#include "ReferenceCollision.h"

#include "engine/Object.h"
#include "engine/Utility.h"

ObjectList referenceIsCollision(const ObjectList& world_list, Object* p_o) {
    ObjectList collisions;
    const Box box = p_o->getBox();
    for (ObjectListIterator li = world_list.createIterator(); !li.isDone(); li.next()) {
        Object* const p_other = li.currentObject();
        if (p_other != p_o && p_other->isSolid() && boxIntersectBox(p_other->getBox(), box))
            collisions.insert(p_other);
    }
    return collisions;
}
