/*
 * Takes the world's objects through each pass: update() deletes what was marked, then moves
 * whatever has a step to take, and draw() paints by altitude. The index mirrors the solid objects
 * of the updates list, so insertion and removal change both. moveObject() asks the index for
 * contacts, lets both handlers of each one react, and only then settles the position, the out
 * event and the view. A handler that wants an object gone calls markForDelete(), which leaves it
 * alive until the next update().
 */
#include "WorldManager.h"

#include "EventCollision.h"
#include "EventOut.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "LogManager.h"
#include "Object.h"
#include "Utility.h"
#include "ViewObject.h"

#include <cassert>

WorldManager::WorldManager() : p_viewFollowing(nullptr) { startUp(); }

WorldManager::~WorldManager() {}

WorldManager& WorldManager::getInstance() {
    static WorldManager wm;
    return wm;
}

int WorldManager::startUp() {
    setStarted(true);
    return 0;
}

bool WorldManager::isValid(std::string event_type) const { return event_type != STEP_EVENT; }

int WorldManager::insertObject(Object* p_o) {
    // The list comes first: if it refuses the object, the index never learns of it and the two
    // still agree.
    if (updates.insert(p_o) == -1) {
        LogManager::getInstance().writeLog(
            "WorldManager::insertObject(Object *p_o) failed to add object to list 'updates'");
        return -1;
    }
    if (p_o != nullptr)
        index.add(p_o);
    return 0;
}

int WorldManager::removeObject(Object* p_o) {
    if (updates.remove(p_o) == -1) {
        LogManager::getInstance().writeLog(
            "WorldManager::removeObject(Object *p_o) failed to remove object from list "
            "'deletions'");
        return -1;
    }
    // An object listed twice leaves the list whole, so no walk of the world meets it destroyed.
    while (updates.remove(p_o) == 0)
        continue;
    if (p_o != nullptr)
        index.remove(p_o);
    return 0;
}

int WorldManager::markForDelete(Object* p_o) {
    // update() deletes every entry, so an object listed twice would be destroyed twice. Marking it
    // again counts as success and changes nothing.
    for (ObjectListIterator li = deletions.createIterator(); !li.isDone(); li.next())
        if (li.currentObject() == p_o)
            return 0;
    if (deletions.insert(p_o) == -1) {
        LogManager::getInstance().writeLog(
            "WorldManager::markForDelete(Object *p_o) failed to add object to list 'deletions'");
        return -1;
    }
    return 0;
}

void WorldManager::update() {
    // Destructors may mark more objects; the live count lets this walk delete them too.
    for (ObjectListIterator li = deletions.createIterator(); !li.isDone(); li.next())
        delete li.currentObject();
    // The entries now point at destroyed objects; left in place, the next pass would delete them
    // again.
    deletions.clear();

    for (ObjectListIterator li = updates.createIterator(); !li.isDone(); li.next()) {
        Object* const p_o = li.currentObject();
        // Nothing stops a null pointer from being inserted; there is nothing to move.
        if (p_o == nullptr)
            continue;
        const int dx = p_o->getXVelocityStep();
        const int dy = p_o->getYVelocityStep();
        // An object with no step starts no collision here, but it still hears of one when a mover
        // meets it.
        if (dx != 0 || dy != 0) {
            const Position at = p_o->getPosition();
            moveObject(p_o, Position(at.getX() + dx, at.getY() + dy));
        }
    }
    // The index's whole invariant, checked once a pass where asserts are on.
    assert(index.validate(updates));
}

// The index answers as a walk of updates would: the same objects in the same order.
ObjectList WorldManager::isCollision(Object* p_o) const {
    ObjectList collisions;
    if (p_o != nullptr)
        index.query(p_o, p_o->getBox(), collisions);
    return collisions;
}

int WorldManager::moveObject(Object* p_o, Position where) {
    if (p_o == nullptr)
        return -1;
    if (p_o->isSolid()) {
        bool allowed = true;
        const ObjectList collisions = isCollision(p_o);
        // One record serves every contact of the move, set afresh for each as a new one would
        // be: a crowd's contacts run to hundreds of thousands a pass.
        EventCollision collision;
        for (ObjectListIterator li = collisions.createIterator(); !li.isDone(); li.next()) {
            Object* const p_other = li.currentObject();
            // Object 1 is the mover and object 2 the one it met. The record is reused for the next
            // contact, so a handler must not keep its address.
            collision.setObject1(p_o);
            collision.setObject2(p_other);
            collision.setPosition(where);
            if (!collision.isKind(COLLISION_EVENT))
                collision.setType(COLLISION_EVENT);
            p_o->eventHandler(&collision);
            p_other->eventHandler(&collision);
            // Solidness is read after both handlers ran, so a handler can turn a block into a pass
            // by changing its own. One blocking pair refuses the move, yet the remaining contacts
            // are still told.
            if (p_o->getSolidness() == BLOCKING && p_other->getSolidness() == BLOCKING)
                allowed = false;
        }
        if (!allowed)
            return -1;
    }

    p_o->setPosition(where);

    const GraphicsManager& graphics = GraphicsManager::getInstance();
    // This is tested on every completed move, so an object that keeps moving outside gets an out
    // event each time, not just on crossing the edge.
    if (where.getX() < 0 || where.getX() > graphics.getHorizontal() || where.getY() < 0 ||
        where.getY() > graphics.getVertical()) {
        EventOut out;
        p_o->eventHandler(&out);
    }

    if (p_o == p_viewFollowing)
        setViewPosition(where);
    return 0;
}

void WorldManager::draw() {
    const ObjectList snapshot = getAllObjects();
    if (snapshot.isEmpty())
        return;
    // Low altitudes are drawn first, so higher ones land on top; an object outside 0 to
    // MAX_ALTITUDE is not drawn.
    for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++) {
        for (ObjectListIterator li = snapshot.createIterator(); !li.isDone(); li.next()) {
            Object* const p_o = li.currentObject();
            if (p_o == nullptr || p_o->getAltitude() != altitude)
                continue;
            if (boxIntersectBox(p_o->getBox(), boundary) || dynamic_cast<ViewObject*>(p_o))
                p_o->draw();
        }
    }
}

void WorldManager::setBoundary(Box new_boundary) {
    boundary = new_boundary;
    // The buckets cover the world, where the objects are.
    index.setRegion(new_boundary);
}

void WorldManager::setViewPosition(Position view_pos) {
    LogManager::getInstance().writeLog("ENTERED setViewPosition");
    // Centre, then clamp. With a view 80 wide in a world 200 wide, 190 gives 150, pulled back to
    // 120, and 10 gives -30, raised to 0. The zero clamp comes last, so a view wider than the
    // world starts at 0 and not at a negative corner.
    int x = view_pos.getX() - view.getHorizontal() / 2;
    if (x + view.getHorizontal() > boundary.getHorizontal())
        x = boundary.getHorizontal() - view.getHorizontal();
    if (x < 0)
        x = 0;
    int y = view_pos.getY() - view.getVertical() / 2;
    if (y + view.getVertical() > boundary.getVertical())
        y = boundary.getVertical() - view.getVertical();
    if (y < 0)
        y = 0;
    view.setCorner(Position(x, y));
}

int WorldManager::setViewFollowing(Object* p_new_view_following) {
    if (p_new_view_following == nullptr) {
        p_viewFollowing = nullptr;
        return 0;
    }
    // Only an object in the world can be followed; for another the result is -1 and the previous
    // choice stands.
    const ObjectList snapshot = getAllObjects();
    for (ObjectListIterator li = snapshot.createIterator(); !li.isDone(); li.next()) {
        if (li.currentObject() == p_new_view_following) {
            p_viewFollowing = p_new_view_following;
            setViewPosition(p_viewFollowing->getPosition());
            return 0;
        }
    }
    return -1;
}
