#pragma once

#include "engine/Object.h"
#include "engine/Position.h"

#include <string>
#include <string_view>

class EventCollision;
class EventKeyboard;
class Sprite;
class ViewObject;

inline constexpr std::string_view PLAYER_TYPE = "Player";

// The one object the user steers: it walks, turns and fires, collects ammunition, buys
// barriers and scores for staying alive.
class Player : public Object {
public:
    Player();
    ~Player() override;
    int eventHandler(Event* p_e) override;

    void kbd(EventKeyboard* p_keyboard_event);
    void step();
    void move(int dx, int dy);

    void fire();
    void fireBasic();
    void fireShotgun();
    void fireFlame();

    void hit(EventCollision* p_collision_event);
    void makeBarrier();

    void setIsAlive(bool new_is_alive) { isAlive = new_is_alive; }
    bool getIsAlive() const { return isAlive; }
    // Whether the game ended by the player's own 'q', rather than by a zombie's touch.
    bool hasGivenUp() const { return gaveUp; }
    int getDirectionFacing() const { return directionFacing; }
    int getBasicAmmoCount() const { return basicAmmoCount; }

private:
    void chooseWeapon(int weapon, const std::string& label, int ammo_count, int slowdown);
    void face(int facing, Sprite* p_facing_sprite);
    bool readyToFire(int ammo_count) const { return ammo_count > 0 && fireCountdown <= 0; }
    void spendRound(int& ammo_count, const std::string& tag);
    bool collect(Object* p_o);

    int scoreStepCount;
    bool isAlive;
    bool gaveUp;
    int fireSlowdown;
    int fireCountdown;
    int basicAmmoCount;
    int flameAmmoCount;
    int shotgunAmmoCount;
    Position currentPosition;
    Sprite* p_spriteUp;
    Sprite* p_spriteDown;
    Sprite* p_spriteLeft;
    Sprite* p_spriteRight;
    ViewObject* p_ammoView;
    int directionFacing;
    int currentWeapon;
};
