#!/usr/bin/env bash
# On a terminal of the given size and type the game starts, plays and ends with status 0, and
# sizes itself to the terminal. Arguments: COLSxROWS TERM.
source "$(dirname "$0")/lib.sh"

size=${1:?COLSxROWS} term=${2:?TERM}
new_run
start_game "${size%x*}" "${size#*x}" "$term"
wait_ready
keys p
play_some_keys
keys q
expect_status 0 12
expect_startup_log in-order
expect_shutdown_log
expect_terminal_restored
note "$size $term: $(game_time_ms) ms from start to end"
grep -E 'failed|Error|Warning|not found' "$(LOG)" | sed 's/^/log: /'
exit 0
