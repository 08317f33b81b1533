#!/usr/bin/env bash
# A short game of the real binary under memcheck, in a tmux terminal of 80 x 24:
#   tests/valgrind/game.sh <kestrin binary> <sprite folder>
# 'p', some moves, shots of every weapon and a barrier's space bar, then 'q' and the game-over
# count-down. Fails on any memory error or block definitely lost in the game or in the libraries
# it calls (the suppressions name the few that are the libraries' own), and on an exit status
# other than 0.
source "$(dirname "$0")/../e2e/lib.sh"

command -v valgrind >/dev/null || fail "valgrind is not installed"
SUPPRESSIONS=$(cd "$(dirname "$0")" && pwd)/suppressions.supp
GAME=$BIN

new_run
# The pane's shell starts memcheck, which starts the game in the scratch folder.
BIN=$RUN/kestrin-under-memcheck
cat >"$BIN" <<EOF
#!/bin/sh
exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \\
    --show-leak-kinds=definite --errors-for-leak-kinds=definite \\
    --suppressions='$SUPPRESSIONS' --num-callers=30 --log-file='$RUN/memcheck.%p' '$GAME' "\$@"
EOF
chmod +x "$BIN"

start_game 80 24 xterm-256color
# Memcheck starts the game many times slower than it runs by itself.
wait_until 60 log_has "ResourceManager started" || fail "the game did not start within 60 s"
wait_until 30 on_title || fail "no title screen"
keys p
wait_until 30 in_play || fail "no play screen after 'p'"
for _ in 1 2; do
    play_some_keys
    sleep 0.5
done
keys q
status=$(wait_status 240) || fail "the game did not end within 240 s of 'q'"
report=$(cat "$RUN"/memcheck.*)
note "$(grep -E 'ERROR SUMMARY|definitely lost|in use at exit' <<<"$report")"
if [ "$status" = 99 ] || ! grep -q 'ERROR SUMMARY: 0 errors' <<<"$report"; then
    FAILED=1
    echo "FAIL: memcheck found errors in the game:" >&2
    grep -v '^==[0-9]*== *$' <<<"$report" >&2
    exit 1
fi
[ "$status" = 0 ] || fail "exit status $status under memcheck, expected 0"
expect_shutdown_log
note "the game ran under memcheck from 'p' to its end with no memory error and nothing lost"
