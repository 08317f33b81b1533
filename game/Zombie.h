#pragma once

#include "engine/Object.h"

#include <string>
#include <string_view>

class EventCollision;
class Sprite;

inline constexpr std::string_view ZOMBIE_TYPE = "Zombie";

// The plain enemy: enters from a random edge, walks straight across and comes back in when it
// leaves; its touch kills the player.
class Zombie : public Object {
public:
    Zombie();
    ~Zombie() override;
    int eventHandler(Event* p_e) override;

    void step();
    void move();
    void hit(EventCollision* p_collision_event);
    void setStart();
    void resetSprite();

protected:
    // Its Heading, the way it walks.
    int direction;
    int moveSlowdown;
    int moveCountdown;

private:
    // Picks a heading and the cell of the edge the zombie comes in at.
    Position entryPoint();

    Sprite* p_spriteUp;
    Sprite* p_spriteDown;
    Sprite* p_spriteLeft;
    Sprite* p_spriteRight;
};

// The zombie of a contact, the first object before the second, or null.
Object* zombieIn(EventCollision* p_collision_event);

// The zombie of a contact, if there is one, goes, and newcomers take its place.
void replaceZombieIn(EventCollision* p_collision_event, int newcomers);

// A shot's contact with a zombie: both go, and two newcomers take the zombie's place. Returns
// whether the contact was with a zombie.
bool destroyWithZombie(EventCollision* p_collision_event);
