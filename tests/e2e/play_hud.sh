#!/usr/bin/env bash
# 'p' on 80x24: the player at (5, 5) and the basic gun's counter centred on the bottom row;
# '2' puts the shotgun's count there.
source "$(dirname "$0")/lib.sh"

attempt() {
    start_play "no ' Basic Ammo 100 ' in columns 32-47 of row 23"
    expect_style 23 33 "bold 33 40" "the ammunition counter"
    # A zombie that catches the player at once may leave a pickup over it.
    if ! wait_until 2 player_at_start; then
        ended_by_itself || fail "no player at (5, 5)"
        return 2
    fi
    expect_style 6 6 "bold $(sprite_sgr "$GAME_DIR/player-up-spr.txt") 40" "the player"
    keys 2
    if ! wait_until 3 shows_at 23 32 " Shotgun Ammo 30 "; then
        ended_by_itself || fail "'2' did not put ' Shotgun Ammo 30 ' in columns 32-48 of row 23"
        return 2
    fi
    keys q
    expect_status 0 12
}

with_retries attempt
