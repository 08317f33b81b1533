#!/usr/bin/env bash
# Signals ignored by whoever started the game (nohup, a script's background job) stay ignored:
# started under trap '' HUP INT, the game survives both, and still ends by the player's 'q'
# (status 0) or by SIGTERM (143), which were left as they were. Argument: quit or TERM.
source "$(dirname "$0")/lib.sh"

ending=${1:?quit or TERM}
PANE_SETUP="trap '' HUP INT"
new_run
start_game 80 24 xterm-256color
wait_ready
wait_until 5 on_title || fail "no title screen"
pid=$(game_pid) || fail "no game process under the pane's shell"
kill -s HUP "$pid"
kill -s INT "$pid"
# Ctrl-C typed in the terminal sends SIGINT to the game too.
keys C-c
sleep 0.5
! ended || fail "the game ended on a signal it was started with ignored: $(cat "$RUN/status")"
! log_has "${SHUTDOWN_LINES[0]}" || fail "the game began to shut down on an ignored signal"
on_title || fail "the title screen went away after ignored signals"
case $ending in
quit)
    keys q
    expect_status 0 5
    ;;
TERM)
    kill -s TERM "$pid"
    expect_status 143 5
    ;;
*) fail "unknown ending $ending" ;;
esac
expect_shutdown_log
expect_terminal_restored
note "ignored HUP and INT, then $ending: status as expected"
