#!/usr/bin/env bash
# Without a terminal the game can draw on, it refuses within a second: "Error starting Curses"
# on standard output, a line that names the cause and what to do on standard error, and status
# 1. Argument, the case:
#   unset, no-such-term        TERM missing or unknown, in a real terminal
#   escapes                    TERM full of escape sequences, which must not reach the terminal
#   dumb                       a known terminal that cannot move the cursor
#   stdin-null, stdout-file    one of the two streams not a terminal; with standard output in a
#                              file the cause still shows in the terminal
#   detached                   neither stream a terminal, and no tmux at all
source "$(dirname "$0")/lib.sh"

case_name=${1:?case}
NOT_A_TERMINAL="kestrin: standard input or output is not a terminal; run the game in a terminal \
emulator, with neither redirected"
new_run
# Standard error apart, to tell the two streams apart, except where the terminal itself is to
# show the cause.
ERRORS="2>'$RUN/stderr'"
case $case_name in
unset)
    start_game 80 24 unset "$ERRORS"
    cause="kestrin: TERM is not set; run the game in a terminal emulator"
    ;;
no-such-term)
    start_game 80 24 no-such-term "$ERRORS"
    cause="kestrin: TERM=no-such-term is a terminal type this system does not know; set TERM to \
the type of your terminal emulator, such as xterm-256color"
    ;;
escapes)
    # Colour, a title change and a C1 control sequence introducer, raw and in UTF-8.
    start_game 80 24 "'$(printf 'x\033[31mRED\033]0;t\007\233\302\233m')'" "$ERRORS"
    cause="kestrin: TERM=x?[31mRED?]0;t???m is a terminal type this system does not know; set \
TERM to the type of your terminal emulator, such as xterm-256color"
    ;;
dumb)
    start_game 80 24 dumb "$ERRORS"
    cause="kestrin: TERM=dumb cannot move the cursor; run the game in a terminal emulator"
    ;;
stdin-null)
    start_game 80 24 xterm-256color "</dev/null $ERRORS"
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
        TERM=xterm-256color timeout 10 "$BIN" </dev/null >"$RUN/stdout" 2>"$RUN/stderr"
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
# Each stream is its file where there is one, else the terminal itself, where nothing but blank
# lines may come before the line (a sanitizer build may report curses' own leaks after).
first_line() { tr -d '\r' <"$1" | grep -v '^$' | head -n 1; }
stdout=$RUN/stdout stderr=$RUN/stderr
[ -f "$stdout" ] || stdout=$RUN/output
[ -f "$stderr" ] || stderr=$RUN/output
[ "$(first_line "$stdout")" = "Error starting Curses" ] ||
    fail "standard output did not start with the refusal: $(head -c 400 "$stdout" | od -c | head -8)"
[ "$(first_line "$stderr")" = "$cause" ] ||
    fail "standard error was not the cause: $(head -c 400 "$stderr" | od -c | head -8)"
[ "$stdout" = "$stderr" ] || ! grep -qF "$cause" "$stdout" || fail "the cause went to standard output"
# Where curses never started, nothing but the ends of lines may be a control character in what
# reached the player.
if [ "$case_name" = escapes ]; then
    for stream in "$stdout" "$stderr"; do
        ! LC_ALL=C grep -q $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f\x80-\x9f]' "$stream" ||
            fail "control characters reached the player: $(od -c "$stream" | head -8)"
    done
fi
[ "$case_name" = detached ] || expect_terminal_restored
note "$case_name: status $status after $took ms"
