#!/usr/bin/env bash
# Without a terminal the game can draw on, it refuses within a second: "Error starting Curses"
# and a line that names the cause and what to do, both on standard output in that order, and
# status 1. Argument, the case:
#   unset, no-such-term        TERM missing or unknown, in a real terminal
#   dumb                       a known terminal that cannot move the cursor
#   stdin-null, stdout-file    one of the two streams not a terminal
#   detached                   neither stream a terminal, and no tmux at all
source "$(dirname "$0")/lib.sh"

case_name=${1:?case}
NOT_A_TERMINAL="kestrin: standard input or output is not a terminal; run the game in a terminal \
emulator, with neither redirected"
new_run
case $case_name in
unset)
    start_game 80 24 unset
    cause="kestrin: TERM is not set; run the game in a terminal emulator"
    ;;
no-such-term)
    start_game 80 24 no-such-term
    cause="kestrin: TERM=no-such-term is a terminal type this system does not know; set TERM to \
the type of your terminal emulator, such as xterm-256color"
    ;;
dumb)
    start_game 80 24 dumb
    cause="kestrin: TERM=dumb cannot move the cursor; run the game in a terminal emulator"
    ;;
stdin-null)
    start_game 80 24 xterm-256color "</dev/null"
    cause=$NOT_A_TERMINAL
    ;;
stdout-file)
    start_game 80 24 xterm-256color ">'$RUN/stdout'"
    cause=$NOT_A_TERMINAL
    ;;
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
    cause=$NOT_A_TERMINAL
    ;;
*) fail "unknown case $case_name" ;;
esac

status=$(wait_status 5) || fail "the game was still running 5 s after its start"
[ "$status" = 1 ] || fail "exit status $status without a usable terminal, expected 1"
took=$(game_time_ms)
((took <= 1000)) || fail "the game took $took ms to give up, more than a second"
# Standard output is the file where there is one, else the terminal itself, where nothing but
# blank lines may come before the two (a sanitizer build may report curses' own leaks after).
output=$RUN/stdout
[ -f "$output" ] || output=$RUN/output
said=$(tr -d '\r' <"$output" | grep -v '^$' | head -n 2)
[ "$said" = "Error starting Curses"$'\n'"$cause" ] ||
    fail "standard output was not the two lines of a refusal: $(head -c 400 "$output" | od -c | head -8)"
[ "$case_name" = detached ] || expect_terminal_restored
note "$case_name: status $status after $took ms"
