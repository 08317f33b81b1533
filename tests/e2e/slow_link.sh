#!/usr/bin/env bash
# An arrow key whose bytes arrive one by one, 15 to 20 ms apart as over a slow link, is still
# the arrow: the player walks one cell, and no Escape or letter reaches the game instead.
source "$(dirname "$0")/lib.sh"

ARROW=$1
# The bytes in the keypad mode the game sets, and where the player walks from (5, 5).
case $ARROW in
Right) BYTES=(1b 4f 43) TO_X=6 TO_Y=5 ;;
Down) BYTES=(1b 4f 42) TO_X=5 TO_Y=6 ;;
*) fail "no such arrow: $ARROW" ;;
esac
# With the time tmux takes to pass a byte on, bytes about 17 ms apart.
SLEEP=0.010
# Curses waits 25 ms for each further byte: a gap this long or longer proves nothing.
TOO_LONG_MS=25

attempt() {
    start_play
    wait_until 2 player_at_start || { ended_by_itself && return 2; fail "no player at (5, 5)"; }
    local byte sent last=0 gap widest=0
    for byte in "${BYTES[@]}"; do
        sent=$(now_ms)
        ((last == 0)) || { gap=$((sent - last)); ((gap > widest)) && widest=$gap; }
        last=$sent
        raw_bytes "$byte"
        sleep "$SLEEP"
    done
    note "widest gap between the bytes: $widest ms"
    if ! wait_until 2 shows_sprite "$GAME_DIR/player-up-spr.txt" "$TO_X" "$TO_Y"; then
        ended_by_itself && return 2
        ((widest < TOO_LONG_MS)) || { note "the machine was too slow to tell"; return 2; }
        fail "the player did not walk to ($TO_X, $TO_Y): the arrow was read as separate keys"
    fi
    keys q
    expect_status 0 12
}

with_retries attempt
