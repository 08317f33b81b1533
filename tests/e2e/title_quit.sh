#!/usr/bin/env bash
# The title screen on 80x24, then 'q': the program ends with status 0 and a clean log.
source "$(dirname "$0")/lib.sh"

new_run
start_game 80 24 xterm-256color
wait_ready
wait_until 5 on_title || fail "no ' Score 0 ' in columns 36-44 of row 1"
shows_at 1 36 " Score 0 " || fail "the score counter is not in columns 36-44"
expect_style 1 37 "bold 33 40" "the score counter"
# The picture starts at row 20, so only its first four rows fit on 24 rows.
wait_until 5 shows_sprite "$GAME_DIR/title-screen-spr.txt" 20 20 ||
    fail "the title picture is not at column 20 from row 20"
expect_style 20 20 "bold $(sprite_sgr "$GAME_DIR/title-screen-spr.txt") 40" "the title picture"

keys q
expect_status 0 5
expect_startup_log exact
expect_shutdown_log
if grep -nE 'Error|Warning|not found' "$(LOG)"; then
    fail "error or warning lines in the log"
fi
expect_terminal_restored
note "title ends after 'q' in $(game_time_ms) ms of play time"
