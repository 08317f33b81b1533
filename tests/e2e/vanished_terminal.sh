#!/usr/bin/env bash
# A game started outside its terminal's session (setsid, as a packaged game is often started)
# gets no hang-up when the terminal goes away: it must see for itself that the terminal is gone
# and end as on a hang-up, soon, with every shut-down line, the score kept, and status 129.
# Arguments: the screen the terminal vanishes on (title, play or countdown), and how hang-ups
# stand at the start (default, or ignored, as under nohup).
source "$(dirname "$0")/lib.sh"

where=${1:?title, play or countdown} hang_ups=${2:-default}
# The pane's shell outlives its terminal to note the game's status; the game gets hang-ups as
# the case says.
PANE_SETUP="trap '' HUP"
case $hang_ups in
default) LAUNCH="setsid -w env --default-signal=HUP" ;;
ignored) LAUNCH="setsid -w" ;;
*) fail "unknown hang-up setting $hang_ups" ;;
esac

attempt() {
    new_run
    start_game 80 24 xterm-256color
    wait_ready
    wait_until 5 on_title || fail "no title screen"
    if [ "$where" != title ]; then
        keys p
        wait_until 5 in_play || return 2
    fi
    [ "$where" != countdown ] || keys q
    # The count-down has begun, and lasts about five seconds.
    [ "$where" != countdown ] || sleep 0.3
    pid=$(game_pid) || { ended_by_itself && return 2; fail "no game process under the pane's shell"; }
    [ "$where" != play ] || ! ended || return 2
    # The terminal emulator quits: the pane and its server go.
    gone_at=$(now_ms)
    stop_server
    if ! wait_until 5 ended; then
        kill -s KILL "$pid" 2>/dev/null
        fail "the game was still running 5 s after its terminal went away"
    fi
    took=$(($(ended_at_ms) - gone_at))
    kill "$(cat "$RUN/shell-pid")" 2>/dev/null
    # A zombie's catch in play ends the game too, but with status 0 and 5 s later.
    status=$(sed 's/^status=//' "$RUN/status")
    [ "$status" = 129 ] || fail "exit status $status after the terminal went away, expected 129"
    ((took < 3000)) || fail "the game took $took ms to end after its terminal went away"
    expect_shutdown_log
    if [ "$where" = title ]; then
        [ ! -e "$GAME_DIR/kestrin.scores" ] || fail "a game never played was kept"
    else
        grep -qE "^-?[0-9]+ $(date +%F)\$" "$GAME_DIR/kestrin.scores" 2>/dev/null ||
            fail "the game's score was not kept: $(cat "$GAME_DIR/kestrin.scores" 2>&1)"
    fi
    note "$where, hang-ups $hang_ups: status $status, $took ms after the terminal went away"
}
with_retries attempt
