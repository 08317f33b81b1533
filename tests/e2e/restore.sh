#!/usr/bin/env bash
# The shell gets its terminal back however the game ends. Arguments: the screen (title or play)
# and the ending: quit (the 'q' key) or a signal sent to the game (INT, QUIT, TERM or HUP).
source "$(dirname "$0")/lib.sh"

where=${1:?title or play} how=${2:?quit or a signal name}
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
else
    pid=$(game_pid) || fail "no game process under the pane's shell"
    sent_at=$(now_ms)
    kill -s "$how" "$pid"
    status=$(wait_status 5) || fail "the game was still running 5 s after SIG$how"
    ((status != 0)) || fail "exit status 0 after SIG$how"
    note "SIG$how in $where: status $status, $(($(ended_at_ms) - sent_at)) ms after the signal"
fi
expect_terminal_restored
