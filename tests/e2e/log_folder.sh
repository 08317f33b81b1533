#!/usr/bin/env bash
# A "kestrin.log" that cannot be opened (a folder stands in its place): "Error opening file" on
# standard output, and the game plays and ends as usual.
source "$(dirname "$0")/lib.sh"

new_run
mkdir "$GAME_DIR/kestrin.log"
start_game 80 24 xterm-256color
# Without a log, the title on screen is the sign that the game is ready.
wait_until 5 on_title || fail "no title screen without a log"
grep -qF "Error opening file" "$RUN/output" || fail "no 'Error opening file' on standard output"
keys p
wait_until 5 in_play || fail "no play screen after 'p'"
play_some_keys
ended || keys q
expect_status 0 12
[ -z "$(ls -A "$GAME_DIR/kestrin.log")" ] || fail "something was written into the folder"
expect_terminal_restored
