#pragma once

#include "Box.h"
#include "Manager.h"
#include "ObjectList.h"
#include "Position.h"
#include "SpatialGrid.h"

#include <string>

class Object;

// Owns the game world: every object in it, the deferred deletions, movement with collisions,
// the boundary, the view and the layered drawing.
class WorldManager : public Manager {
public:
    static WorldManager& getInstance();

    bool isValid(std::string event_type) const override;
    ~WorldManager() override;
    int startUp() override;

    int insertObject(Object* p_o);
    int removeObject(Object* p_o);
    ObjectList getAllObjects() const { return updates; }
    int markForDelete(Object* p_o);
    void update();

    ObjectList isCollision(Object* p_o) const;
    int moveObject(Object* p_o, Position where);
    Box getBoundary() const { return boundary; }
    void setBoundary(Box new_boundary);

    void draw();
    Box getView() const { return view; }
    void setView(Box new_view) { view = new_view; }
    void setViewPosition(Position view_pos);
    int setViewFollowing(Object* p_new_view_following);

private:
    friend class Object;

    WorldManager();

    // An object in the world changed its box or solidness.
    void reindexObject(Object* p_o) { index.refresh(p_o); }

    ObjectList updates;
    ObjectList deletions;
    Box boundary;
    Box view;
    Object* p_viewFollowing;
    // The solid objects of updates by place, for the collision queries.
    SpatialGrid index;
};
