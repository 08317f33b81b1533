#include "Zombie.h"

#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/EventView.h"
#include "engine/GraphicsManager.h"
#include "engine/LogManager.h"
#include "engine/Utility.h"
#include "engine/WorldManager.h"
#include "game/Ammo.h"
#include "game/Barrier.h"
#include "game/Direction.h"
#include "game/Gameover.h"
#include "game/Player.h"

#include <cstdlib>

namespace {

// A zombie's walk, one cell a step, by heading: down, left, up, right.
const Offset STRIDES[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};

// A crowd's contacts run to hundreds of thousands a pass, and each zombie's handler tells the
// objects of its contact apart: by the numbers of their type strings.
const int PLAYER = Object::typeNumberOf(PLAYER_TYPE);
const int BARRIER = Object::typeNumberOf(BARRIER_TYPE);
const int ZOMBIE = Object::typeNumberOf(ZOMBIE_TYPE);

// The player that a zombie touched dies, the zombie goes, and the game-over screen comes up.
void catchPlayer(Zombie* p_zombie, Object* p_o) {
    Player* const p_player = dynamic_cast<Player*>(p_o);
    if (p_player != nullptr)
        p_player->setIsAlive(false);
    WorldManager::getInstance().markForDelete(p_zombie);
    new Gameover;
}

} // namespace

Zombie::Zombie() : direction(0), moveSlowdown(0), moveCountdown(0) {
    const std::string missing =
        lookUpFourSprites("zombie", p_spriteUp, p_spriteDown, p_spriteLeft, p_spriteRight);
    if (missing.empty())
        setSpriteSlowdown(3);
    else
        LogManager::getInstance().writeLog("Zombie::Zombie() Warning! Sprite '%s' not found",
                                           missing.c_str());
    setSolidness(PASSABLE);
    setType(std::string(ZOMBIE_TYPE));
    registerInterest(STEP_EVENT);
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
    if (p_e->isKind(STEP_EVENT)) {
        step();
        return 1;
    }
    if (p_e->isKind(OUT_EVENT)) {
        setStart();
        resetSprite();
        return 1;
    }
    if (p_e->isKind(COLLISION_EVENT)) {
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
    WorldManager::getInstance().moveObject(
        this, shiftedBy(getPosition(), STRIDES[headingRow(direction)]));
}

// Nearly every contact is with another zombie: the world is fetched only for the others.
void Zombie::hit(EventCollision* p_collision_event) {
    Object* const p_o1 = p_collision_event->getObject1();
    Object* const p_o2 = p_collision_event->getObject2();
    if (p_o1->getTypeNumber() == PLAYER)
        catchPlayer(this, p_o1);
    if (p_o2->getTypeNumber() == PLAYER)
        catchPlayer(this, p_o2);
    if (p_o1->getTypeNumber() == BARRIER || p_o2->getTypeNumber() == BARRIER) {
        WorldManager::getInstance().markForDelete(this);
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
    // By heading: down, left, up, right.
    Sprite* const by_heading[] = {p_spriteDown, p_spriteLeft, p_spriteUp, p_spriteRight};
    Sprite* const p_heading_sprite = by_heading[headingRow(direction)];
    // A heading whose picture is missing keeps the picture (and the box) the zombie shows.
    if (p_heading_sprite != nullptr)
        setSprite(p_heading_sprite);
}

Object* zombieIn(EventCollision* p_collision_event) {
    if (p_collision_event->getObject1()->getTypeNumber() == ZOMBIE)
        return p_collision_event->getObject1();
    if (p_collision_event->getObject2()->getTypeNumber() == ZOMBIE)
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
