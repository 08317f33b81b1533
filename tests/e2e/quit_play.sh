#!/usr/bin/env bash
# 'q' in play: the game-over count-down ends the program by itself three to nine seconds later.
source "$(dirname "$0")/lib.sh"

attempt() {
    start_play
    local quit_at took
    quit_at=$(now_ms)
    keys q
    expect_status 0 12
    expect_shutdown_log
    took=$(($(ended_at_ms) - quit_at))
    # Sooner means a zombie had already ended the game before the 'q'.
    ((took >= 3000)) || { note "ended $took ms after 'q'"; return 2; }
    ((took <= 9000)) || fail "the game ended $took ms after 'q', later than 9 s"
    note "the game ended $took ms after 'q'"
}

with_retries attempt
