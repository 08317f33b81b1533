#!/usr/bin/env bash
# Checks and exports of demos, the game program asked as the launcher asks it: games played in
# a real terminal keep their demos; a check plays each one again with no terminal, says of each
# whether it plays to its score and names the one another build made (other sprite files),
# leaving the table, the demos, the player's log and the terminal it runs in as they were; an
# export gives the same bytes every time, never writes over a file, a link or a FIFO, and
# refuses a terminal type this system does not know.
# Cases: good, bad, refused, export.
source "$(dirname "$0")/lib.sh"

CASE=${1:?a case}
TODAY=$(date +%F)

# play_game: a game in a pane of 80 x 24, out of the title, a few keys, given up; its demo is
# kept in the game folder and SCORE is set from its last line.
play_game() {
    new_pane_run
    start_game 80 24 xterm-256color
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
    play_some_keys
    keys q
    expect_status 0 15
    [[ $(last_line) =~ ^Score\ ([0-9]+),\ best ]] || fail "score line '$(last_line)'"
    SCORE=${BASH_REMATCH[1]}
}

# run_game VARIABLE=VALUE...: the game program in the game folder with that environment and no
# terminal at all; its status in STATUS, its output in OUT, its errors in ERR.
run_game() {
    OUT=$(cd "$GAME_DIR" && env "$@" timeout 30 "$BIN" </dev/null 2>"$RUN/err")
    STATUS=$?
    ERR=$(cat "$RUN/err")
}

expect_run() {
    local status=$1 out=$2 err=$3
    shift 3
    run_game "$@"
    ((STATUS == status)) || fail "status $STATUS for $*, expected $status (errors: $ERR)"
    [ "$OUT" = "$out" ] || fail "for $*: output '$OUT', expected '$out'"
    [ "$ERR" = "$err" ] || fail "for $*: errors '$ERR', expected '$err'"
}

# What a check must leave as it was: the table, the demos and the player's log.
kept_files() {
    (cd "$GAME_DIR" && cat kestrin.scores kestrin.log &&
        find kestrin.demos -type f -exec cat {} +) | md5sum
}

# The check's line for the entry of that rank.
good_line() { printf '#%s (%s) score %s: plays to its score' "$1" "$TODAY" "$2"; }

# The scores of the table, best first.
table_scores() { cut -d' ' -f1 "$GAME_DIR/kestrin.scores"; }

case $CASE in
good)
    new_run
    play_game
    play_game
    before=$(kept_files)
    rm -f "$GAME_DIR/kestrin-check.log"
    # In a terminal, but with none of its streams: it must neither write to it nor change it.
    new_pane_run
    LAUNCH="env KESTRIN_CHECK=1" start_game 80 24 xterm-256color \
        "</dev/null >'$RUN/out' 2>'$RUN/err'"
    expect_status 0 20
    mapfile -t scores < <(table_scores)
    expected="$(good_line 1 "${scores[0]}")
$(good_line 2 "${scores[1]}")"
    [ "$(cat "$RUN/out")" = "$expected" ] || fail "check: '$(cat "$RUN/out")', expected '$expected'"
    [ -s "$RUN/err" ] && fail "errors: $(cat "$RUN/err")"
    [ -s "$RUN/output" ] && fail "the check wrote to the terminal: $(od -c "$RUN/output" | head)"
    cmp -s "$RUN/stty-before" "$RUN/stty-after" || fail "the check changed the terminal's modes"
    [ "$(kept_files)" = "$before" ] || fail "the check changed the table, a demo or kestrin.log"
    grep -q 'GameManager::shutDown: about to shut down log manager' "$GAME_DIR/kestrin-check.log" ||
        fail "no kestrin-check.log of a whole run"
    # One of them alone, by its rank.
    expect_run 0 "$(good_line 2 "${scores[1]}")" "" KESTRIN_CHECK=1 KESTRIN_DEMO_RANK=2
    ;;
bad)
    new_run
    play_game
    # Another build: the same game with another colour of zombie, which is another sprite.
    sed -i 's/^color .*/color red/' "$GAME_DIR/zombie-up-spr.txt"
    play_game
    bad_score=$SCORE
    cp "$DATA/zombie-up-spr.txt" "$GAME_DIR/"
    mapfile -t scores < <(table_scores)
    # Of two entries of one score and day the later game comes second.
    bad_rank=1
    [ "${scores[1]}" = "$bad_score" ] && bad_rank=2
    good_rank=$((3 - bad_rank))
    bad_line="#$bad_rank ($TODAY) score $bad_score: differs: the sprite files are not those it"
    bad_line+=" was recorded with"
    if ((bad_rank == 1)); then
        expected="$bad_line
$(good_line 2 "${scores[1]}")"
    else
        expected="$(good_line 1 "${scores[0]}")
$bad_line"
    fi
    expect_run 1 "$expected" "" KESTRIN_CHECK=1
    expect_run 1 "$bad_line" "" KESTRIN_CHECK=1 KESTRIN_DEMO_RANK=$bad_rank
    # Without its demo the entry has nothing to check, and says so as a replay would.
    place=1
    [ "${scores[0]}" = "${scores[1]}" ] && place=2
    rm "$GAME_DIR/kestrin.demos/${bad_score}_${TODAY}_$place.demo" || fail "no demo of the bad game"
    run_game KESTRIN_CHECK=1
    ((STATUS == 0)) || fail "status $STATUS with the bad demo gone (output: $OUT)"
    [ "$OUT" = "$(good_line "$good_rank" "${scores[good_rank - 1]}")" ] || fail "output '$OUT'"
    [ "$ERR" = "kestrin: game #$bad_rank ($TODAY) has no demo" ] || fail "errors '$ERR'"
    ;;
refused)
    new_run
    expect_run 0 "No scores yet: finish a game and it will be kept here." "" KESTRIN_CHECK=1
    [ -e "$GAME_DIR/kestrin-check.log" ] && fail "a check of no table wrote a log"
    expect_run 1 "" "kestrin: there is no game #3 in the table of best scores" \
        KESTRIN_CHECK=1 KESTRIN_DEMO_RANK=3
    expect_run 1 "" "kestrin: cannot play $RUN/missing.demo: No such file or directory" \
        KESTRIN_CHECK=1 KESTRIN_DEMO="$RUN/missing.demo"
    echo "57 $TODAY" >"$GAME_DIR/kestrin.scores"
    expect_run 1 "" "kestrin: game #1 ($TODAY) has no demo" KESTRIN_CHECK=1 KESTRIN_DEMO_RANK=1
    expect_run 1 "" "kestrin: there is no game #2 in the table of best scores" \
        KESTRIN_EXPORT=- KESTRIN_DEMO_RANK=2
    ;;
export)
    new_run
    play_game
    log_before=$(md5sum <"$GAME_DIR/kestrin.log")
    expect_run 0 "" "" KESTRIN_EXPORT="$RUN/first.cast" KESTRIN_DEMO_RANK=1
    expect_run 0 "" "" KESTRIN_EXPORT="$RUN/second.cast" KESTRIN_DEMO_RANK=1
    cmp "$RUN/first.cast" "$RUN/second.cast" || fail "two exports of one demo differ"
    run_game KESTRIN_EXPORT=- KESTRIN_DEMO_RANK=1
    ((STATUS == 0)) || fail "status $STATUS for an export to the output: $ERR"
    [ "$OUT" = "$(cat "$RUN/first.cast")" ] || fail "the export to the output is not the file's"
    [ "$(md5sum <"$GAME_DIR/kestrin.log")" = "$log_before" ] || fail "an export changed kestrin.log"
    header='{"version": 2, "width": 80, "height": 24, "title": "Kestrin #1 ('$TODAY') score '
    header+=$SCORE'", "env": {"TERM": "xterm-256color"}}'
    [ "$(head -n 1 "$RUN/first.cast")" = "$header" ] || fail "header $(head -n 1 "$RUN/first.cast")"
    # Another type gives other bytes; one this system does not know is refused, leaving no file.
    expect_run 0 "" "" KESTRIN_EXPORT="$RUN/vt100.cast" KESTRIN_DEMO_RANK=1 KESTRIN_TERM=vt100
    grep -q '"env": {"TERM": "vt100"}' "$RUN/vt100.cast" ||
        fail "no vt100 in $(head -n 1 "$RUN/vt100.cast")"
    # Curses keeps what it allocated for a type it could not set up, which the sanitizers'
    # leak checker would report at the end.
    expect_run 1 "" "kestrin: 'no-such-term' is a terminal type this system does not know" \
        KESTRIN_EXPORT="$RUN/unknown.cast" KESTRIN_DEMO_RANK=1 KESTRIN_TERM=no-such-term \
        ASAN_OPTIONS=detect_leaks=0
    [ -e "$RUN/unknown.cast" ] && fail "a refused type left a file"
    # Nothing already there is written over, followed or waited on.
    echo kept >"$RUN/there.cast"
    ln -s "$RUN/nowhere.cast" "$RUN/dangling.cast"
    ln -s "$RUN/there.cast" "$RUN/link.cast"
    mkfifo "$RUN/fifo.cast"
    for out in there link dangling fifo; do
        expect_run 1 "" "kestrin: cannot export to $RUN/$out.cast: File exists" \
            KESTRIN_EXPORT="$RUN/$out.cast" KESTRIN_DEMO_RANK=1
    done
    [ "$(cat "$RUN/there.cast")" = kept ] || fail "the file there was written over"
    [ -e "$RUN/nowhere.cast" ] && fail "an export followed a link"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
note "PASS: check $CASE"
