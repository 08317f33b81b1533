#!/usr/bin/env bash
# On a terminal of the given size and type the game starts, plays and ends with status 0, and
# sizes itself to the terminal. Arguments: COLSxROWS TERM.
source "$(dirname "$0")/lib.sh"

size=${1:?COLSxROWS} term=${2:?TERM}
new_run
start_game "${size%x*}" "${size#*x}" "$term"
wait_ready
# A terminal that cannot place the cursor may be refused as no terminal at all, at once.
if [ "$term" = dumb ] && wait_until 1 ended; then
    grep -qF "Error starting Curses" "$RUN/output" ||
        fail "ended at once without 'Error starting Curses'"
    status=$(wait_status 1)
    ((status != 0)) || fail "refused the terminal with exit status 0"
    note "$term refused: status $status after $(game_time_ms) ms"
    exit 0
fi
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
