#include "Zombie.h"

#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/EventView.h"
#include "engine/GraphicsManager.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/Utility.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Barrier.h"
#include "game/Gameover.h"
#include "game/Player.h"

#include <cstdlib>

namespace {

const int HEADING_DOWN = 0;
const int HEADING_LEFT = 1;
const int HEADING_UP = 2;

// The player that a zombie touched dies, and the game-over screen comes up.
void catchPlayer(Object* p_o) {
    Player* const p_player = dynamic_cast<Player*>(p_o);
    if (p_player != nullptr)
        p_player->setIsAlive(false);
}

} // namespace

Zombie::Zombie() : direction(0), moveSlowdown(0), moveCountdown(0) {
    ResourceManager& resources = ResourceManager::getInstance();
    p_spriteUp = resources.getSprite("zombieUp");
    p_spriteDown = resources.getSprite("zombieDown");
    p_spriteLeft = resources.getSprite("zombieLeft");
    p_spriteRight = resources.getSprite("zombieRight");
    const char* missing = p_spriteUp == nullptr      ? "zombieUp"
                          : p_spriteDown == nullptr  ? "zombieDown"
                          : p_spriteLeft == nullptr  ? "zombieLeft"
                          : p_spriteRight == nullptr ? "zombieRight"
                                                     : nullptr;
    if (missing == nullptr)
        setSpriteSlowdown(3);
    else
        LogManager::getInstance().writeLog("Zombie::Zombie() Warning! Sprite '%s' not found",
                                           missing);
    setSolidness(PASSABLE);
    setType(std::string(ZOMBIE_TYPE));
    registerInterest(std::string(STEP_EVENT));
    // A newcomer is put at its entry point rather than moved there: its box is still empty at
    // (0, 0), and a move would report a contact with whatever covers that corner. A barrier, a
    // flame or a blast there would replace every newcomer as it arrived, without end, and a
    // player there would be caught by zombies appearing on another edge.
    setPosition(entryPoint());
    resetSprite();
}

Zombie::~Zombie() {
    EventView score("Score", direction % 2 == 0 ? 10 : 5, true);
    WorldManager::getInstance().onEvent(&score);

    const long r = random() % 100;
    if (r > 95)
        new Ammo(FLAMETHROWER_PICKUP, getPosition());
    else if (r > 90)
        new Ammo(SHOTGUN_PICKUP, getPosition());
    else if (r > 70)
        new Ammo(BULLET_PICKUP, getPosition());
}

int Zombie::eventHandler(Event* p_e) {
    const std::string& event_type = p_e->getType();
    if (event_type == STEP_EVENT) {
        step();
        return 1;
    }
    if (event_type == OUT_EVENT) {
        setStart();
        resetSprite();
        return 1;
    }
    if (event_type == COLLISION_EVENT) {
        hit(static_cast<EventCollision*>(p_e));
        return 1;
    }
    return 0;
}

void Zombie::step() {
    moveCountdown--;
    if (moveCountdown <= 0) {
        move();
        moveCountdown = moveSlowdown;
    }
}

void Zombie::move() {
    const Position at = getPosition();
    int dx = 0;
    int dy = 0;
    switch (direction) {
    case HEADING_DOWN:
        dy = 1;
        break;
    case HEADING_LEFT:
        dx = -1;
        break;
    case HEADING_UP:
        dy = -1;
        break;
    default:
        dx = 1;
        break;
    }
    WorldManager::getInstance().moveObject(this, Position(at.getX() + dx, at.getY() + dy));
}

void Zombie::hit(EventCollision* p_collision_event) {
    Object* const p_o1 = p_collision_event->getObject1();
    Object* const p_o2 = p_collision_event->getObject2();
    WorldManager& world = WorldManager::getInstance();
    if (p_o1->getType() == PLAYER_TYPE) {
        catchPlayer(p_o1);
        world.markForDelete(this);
        new Gameover;
    }
    if (p_o2->getType() == PLAYER_TYPE) {
        catchPlayer(p_o2);
        world.markForDelete(this);
        new Gameover;
    }
    if (p_o1->getType() == BARRIER_TYPE || p_o2->getType() == BARRIER_TYPE) {
        world.markForDelete(this);
        new Zombie;
    }
}

void Zombie::setStart() { WorldManager::getInstance().moveObject(this, entryPoint()); }

Position Zombie::entryPoint() {
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    const int width = graphics.getHorizontal();
    const int height = graphics.getVertical();
    const Box own_box = getBox();
    direction = randomStart(4);
    Position start(0, 0);
    switch (direction) {
    case HEADING_DOWN:
        start.setY(0);
        break;
    case HEADING_LEFT:
        start.setX(width - own_box.getHorizontal());
        break;
    case HEADING_UP:
        start.setY(height - own_box.getVertical());
        break;
    default:
        start.setX(0);
        break;
    }
    if (direction == HEADING_DOWN || direction == HEADING_UP)
        start.setX(randomStart(width));
    else
        start.setY(randomStart(height));
    return start;
}

void Zombie::resetSprite() {
    Sprite* p_heading_sprite = p_spriteRight;
    switch (direction) {
    case HEADING_DOWN:
        p_heading_sprite = p_spriteDown;
        break;
    case HEADING_LEFT:
        p_heading_sprite = p_spriteLeft;
        break;
    case HEADING_UP:
        p_heading_sprite = p_spriteUp;
        break;
    default:
        break;
    }
    // A heading whose picture is missing keeps the picture (and the box) the zombie shows.
    if (p_heading_sprite != nullptr)
        setSprite(p_heading_sprite);
}

Object* zombieIn(EventCollision* p_collision_event) {
    if (p_collision_event->getObject1()->getType() == ZOMBIE_TYPE)
        return p_collision_event->getObject1();
    if (p_collision_event->getObject2()->getType() == ZOMBIE_TYPE)
        return p_collision_event->getObject2();
    return nullptr;
}

void replaceZombieIn(EventCollision* p_collision_event, int newcomers) {
    Object* const p_zombie = zombieIn(p_collision_event);
    if (p_zombie == nullptr)
        return;
    WorldManager::getInstance().markForDelete(p_zombie);
    for (int i = 0; i < newcomers; i++)
        new Zombie;
}

bool destroyWithZombie(EventCollision* p_collision_event) {
    if (zombieIn(p_collision_event) == nullptr)
        return false;
    WorldManager& world = WorldManager::getInstance();
    world.markForDelete(p_collision_event->getObject1());
    world.markForDelete(p_collision_event->getObject2());
    new Zombie;
    new Zombie;
    return true;
}
