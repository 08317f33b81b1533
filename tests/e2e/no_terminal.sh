#!/usr/bin/env bash
# Without a terminal curses can use, the game says "Error starting Curses" on standard output
# and ends with a non-zero status within a second. Argument, the case:
#   unset, no-such-term        TERM missing or unknown, in a real terminal
#   stdin-null, stdout-file    one of the two streams not a terminal
#   detached                   neither stream a terminal, and no tmux at all
source "$(dirname "$0")/lib.sh"

case_name=${1:?case}
new_run
case $case_name in
unset) start_game 80 24 unset ;;
no-such-term) start_game 80 24 no-such-term ;;
stdin-null) start_game 80 24 xterm-256color "</dev/null" ;;
stdout-file) start_game 80 24 xterm-256color ">'$RUN/stdout'" ;;
detached)
    # The same bookkeeping as the pane's shell, without the pane.
    (
        cd "$GAME_DIR" || exit 1
        date +%s%N >"$RUN/started"
        TERM=xterm-256color timeout 10 "$BIN" </dev/null >"$RUN/stdout" 2>&1
        status=$?
        date +%s%N >"$RUN/ended"
        echo "status=$status" >"$RUN/status"
    )
    ;;
*) fail "unknown case $case_name" ;;
esac

status=$(wait_status 5) || fail "the game was still running 5 s after its start"
((status != 0)) || fail "exit status 0 without a usable terminal"
took=$(game_time_ms)
((took <= 1000)) || fail "the game took $took ms to give up, more than a second"
# Standard output is the file where there is one, else the terminal itself.
output=$RUN/stdout
[ -f "$output" ] || output=$RUN/output
grep -qF "Error starting Curses" "$output" ||
    fail "no 'Error starting Curses' on standard output: $(head -c 300 "$output" | od -c | head -5)"
[ "$case_name" = detached ] || expect_terminal_restored
note "$case_name: status $status after $took ms"
