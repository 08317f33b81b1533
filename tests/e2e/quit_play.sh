#!/usr/bin/env bash
# 'q' in play: the game-over count-down ends the program by itself three to nine seconds later.
source "$(dirname "$0")/lib.sh"

attempt() {
    new_run
    start_game 80 24 xterm-256color
    wait_ready
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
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
