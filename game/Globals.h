#pragma once

#include "engine/Position.h"

// Where the player stands, kept by the player and chased by the homing zombies.
extern Position p_player_pos;
