#!/usr/bin/env bash
# Not a test: writes a real 80x24 screen of play, after a few moves and shots, to the file
# given (standard output by default), for the README.
source "$(dirname "$0")/lib.sh"

out=${1:-/dev/stdout}

attempt() {
    start_play
    local key
    for key in Right Right Down Down d Down Right s Right Right w d; do
        sleep 0.25
        keys "$key"
    done
    # Soon enough after the last shot to see it fly.
    sleep 0.2
    # A caught player ignores the keys: the one that took them all ends up there, facing right.
    shows_sprite "$GAME_DIR/player-right-spr.txt" 10 8 || return 2
    screen | sed 's/ *$//' >"$out"
    keys q
    expect_status 0 12
}

with_retries attempt
note "screen written to $out"
