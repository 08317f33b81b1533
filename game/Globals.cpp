/*
 * Defines the shared player position, (0, 0) until a Player is constructed.
 */
#include "game/Globals.h"

Position p_player_pos(0, 0);
