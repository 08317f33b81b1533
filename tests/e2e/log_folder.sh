#!/usr/bin/env bash
# A "kestrin.log" that is not a file of the game's own (a folder, a link to the player's notes,
# a hard link to them, a FIFO): "Error opening file" on standard output, nothing written
# through it, and the game starts, plays and ends as usual.
# Argument: what stands there (folder, the default, symlink, hardlink or fifo).
source "$(dirname "$0")/lib.sh"

case=${1:-folder}
new_run
notes=$RUN/notes
printf 'my notes\n' >"$notes"
case $case in
folder) mkdir "$GAME_DIR/kestrin.log" ;;
symlink) ln -s "$notes" "$GAME_DIR/kestrin.log" ;;
hardlink) ln "$notes" "$GAME_DIR/kestrin.log" ;;
fifo) mkfifo "$GAME_DIR/kestrin.log" ;;
*) fail "unknown case $case" ;;
esac
laid=$(stat -c '%F %i' "$GAME_DIR/kestrin.log")
start_game 80 24 xterm-256color
# Without a log, the title on screen is the sign that the game is ready.
wait_until 5 on_title || fail "no title screen with a $case as kestrin.log"
grep -qF "Error opening file" "$RUN/output" || fail "no 'Error opening file' on standard output"
keys p
wait_until 5 in_play || fail "no play screen after 'p'"
play_some_keys
ended || keys q
expect_status 0 12
[ "$(stat -c '%F %i' "$GAME_DIR/kestrin.log")" = "$laid" ] || fail "the $case was replaced"
[ "$case" != folder ] || [ -z "$(ls -A "$GAME_DIR/kestrin.log")" ] ||
    fail "something was written into the folder"
[ "$(cat "$notes")" = "my notes" ] || fail "the notes were written to: $(head -c 200 "$notes")"
expect_terminal_restored
note "$case: not opened, not written through, the game played"
