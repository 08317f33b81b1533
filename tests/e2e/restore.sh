#!/usr/bin/env bash
# The shell gets its terminal back however the game ends. Arguments: the screen (title or play)
# and the ending: quit (the 'q' key), a signal sent to the game (INT, QUIT, TERM or HUP), which
# ends it in order and then by that signal, or twice (INT, then TERM before the shut-down is
# over), which ends it at once by the second.
source "$(dirname "$0")/lib.sh"

where=${1:?title or play} how=${2:?quit, a signal name or twice}
declare -A SIGNAL_STATUS=([INT]=130 [TERM]=143 [QUIT]=131 [HUP]=129)
[ "$how" = quit ] || [ "$how" = twice ] || [ -n "${SIGNAL_STATUS[$how]:-}" ] ||
    fail "unknown ending $how"
# Whatever the shell allows, a quit must leave no core file in the game's folder.
CORE_LIMIT=unlimited
new_run
start_game 80 24 xterm-256color
wait_ready
wait_until 5 on_title || fail "no title screen"
if [ "$where" = play ]; then
    keys p
    # Signals come while the game is sure to be running: a caught player still has ~5 s.
    wait_until 5 in_play || fail "no play screen after 'p'"
fi
if [ "$how" = quit ]; then
    keys q
    expect_status 0 12
    expect_shutdown_log
else
    pid=$(game_pid) || fail "no game process under the pane's shell"
    sent=SIG$how
    sent_at=$(now_ms)
    if [ "$how" = twice ]; then
        # Both wait while the game is stopped, so the second comes right after the first has
        # been noted, before the orderly shut-down can end.
        kill -s STOP "$pid"
        kill -s INT "$pid"
        kill -s TERM "$pid"
        kill -s CONT "$pid"
        expected_status=${SIGNAL_STATUS[TERM]}
        sent="SIGINT and SIGTERM"
    else
        kill -s "$how" "$pid"
        expected_status=${SIGNAL_STATUS[$how]}
    fi
    status=$(wait_status 5) || fail "the game was still running 5 s after $sent"
    [ "$status" = "$expected_status" ] ||
        fail "exit status $status after $sent, expected $expected_status"
    if [ "$how" = twice ]; then
        ! log_has "${SHUTDOWN_LINES[0]}" || fail "the second signal waited for the shut-down"
    else
        expect_shutdown_log
    fi
    note "$sent in $where: status $status, $(($(ended_at_ms) - sent_at)) ms after the signal"
fi
expect_terminal_restored
cores=$(find "$GAME_DIR" -name 'core*')
[ -z "$cores" ] || fail "core file left in the game's folder: $cores"
