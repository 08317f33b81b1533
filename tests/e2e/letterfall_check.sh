#!/usr/bin/env bash
# The example game as its player meets it: a round played in a pane with a few keys and quit
# keeps letterfall.demo, and `letterfall --check letterfall.demo`, with no terminal at all (no
# controlling terminal, standard input, output and error none either), plays it to the score
# the round printed, leaving the demo as it was. With the paddle's colour changed in between it
# differs; a damaged or missing demo gets the reader's line; other arguments the usage line. A
# round whose demo cannot be kept says so in one line and ends as any other.
#   letterfall_check.sh <letterfall binary> <its source folder>
set -uo pipefail

sprites=$(mktemp -d "${TMPDIR:-/tmp}/letterfall-sprites.XXXXXX")
cp "$2"/*-spr.txt "$sprites/"
source "$(dirname "$0")/lib.sh" "$1" "$sprites"
trap 'cleanup; rm -rf "$sprites"' EXIT
SPRITE_COUNT=2

# check ARGUMENT...: the game in its folder, in a session of its own with no terminal; sets
# STATUS, OUT and ERR.
check() {
    (cd "$GAME_DIR" && setsid -w "$BIN" "$@" </dev/null >"$RUN/out" 2>"$RUN/err")
    STATUS=$?
    OUT=$(cat "$RUN/out")
    ERR=$(cat "$RUN/err")
}

# expect ARGUMENTS STATUS OUT ERR: what a check with those arguments (one word each) gives.
expect() {
    local -a arguments
    read -r -a arguments <<<"$1"
    check "${arguments[@]}"
    [[ $STATUS == "$2" && $OUT == "$3" && $ERR == "$4" ]] ||
        fail "letterfall $1: status $STATUS, out [$OUT], err [$ERR]; expected $2, [$3], [$4]"
}

# A narrow pane, where the paddle covers most columns and catches letters unsteered too.
new_run
start_game 16 8 xterm-256color
wait_ready
for key in Left Left Right Right Right Left d a; do
    keys "$key"
    sleep 0.4
done
keys q
expect_status 0 5
# The pane wraps the result line; what the game sent holds it whole.
result=$(LC_ALL=C grep -ao 'Letterfall: caught [0-9]*, missed [0-9]*' "$RUN/output") ||
    fail "no result line after the round"
caught=$(sed -E 's/.*caught ([0-9]+),.*/\1/' <<<"$result")
[ -f "$GAME_DIR/letterfall.demo" ] || fail "no letterfall.demo kept"
cp "$GAME_DIR/letterfall.demo" "$RUN/kept.demo"
cp "$GAME_DIR/kestrin.log" "$RUN/round.log"
note "$result"

expect "--check letterfall.demo" 0 "letterfall.demo: plays to its score (caught $caught)" ""
cmp -s "$GAME_DIR/letterfall.demo" "$RUN/kept.demo" || fail "the check changed the demo"
cmp -s "$GAME_DIR/kestrin.log" "$RUN/round.log" || fail "the check wrote over the round's log"
grep -q 'LogManager::shutdown' "$GAME_DIR/letterfall-check.log" || fail "the check kept no log"

# One byte less, then one byte changed.
head -c -1 "$RUN/kept.demo" >"$GAME_DIR/short.demo"
cp "$RUN/kept.demo" "$GAME_DIR/changed.demo"
printf '\x7f' | dd of="$GAME_DIR/changed.demo" bs=1 seek=20 conv=notrunc status=none
cmp -s "$GAME_DIR/changed.demo" "$RUN/kept.demo" && fail "the changed demo is the same"
for demo in short changed; do
    expect "--check $demo.demo" 1 "$demo.demo: damaged or truncated (its checksum does not match)" ""
done
expect "--check none.demo" 1 "none.demo: No such file or directory" ""
for arguments in "--check" "--check letterfall.demo letterfall.demo" "--help" "letterfall.demo"; do
    expect "$arguments" 2 "" "usage: letterfall [--check DEMO]"
done

sed -i 's/^color cyan$/color red/' "$GAME_DIR/paddle-spr.txt"
expect "--check letterfall.demo" 1 \
    "letterfall.demo: differs: the sprite files are not those it was recorded with" ""

# A folder where the demo would go: the round is the player's all the same.
new_run
mkdir "$GAME_DIR/letterfall.demo"
start_game 16 8 xterm-256color "2>'$RUN/errors'"
wait_ready
keys q
expect_status 0 5
LC_ALL=C grep -aq 'Letterfall: caught [0-9]*, missed [0-9]*' "$RUN/output" ||
    fail "no result line after a round whose demo was not kept"
errors=$(cat "$RUN/errors")
[[ $errors == "letterfall: letterfall.demo not kept: "* && $errors != *$'\n'* ]] ||
    fail "a demo not kept says [$errors]"
note "$errors"
exit "$FAILED"
