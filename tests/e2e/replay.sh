#!/usr/bin/env bash
# Demos as players meet them, through the launcher: a game played with keys keeps its demo,
# `--scores` marks it, and `--replay 1` in a pane of another size plays the same game to the
# same score, leaving the table as it was; a damaged demo, a FIFO, a missing file or rank are
# refused with one line, and a demo played with other sprites says it differs.
# Keys a terminal's description adds above curses' standard ones are kept and replayed too.
# Cases: replay, sprites, refused, extended-keys.
source "$(dirname "$0")/lib.sh"

CASE=${1:?a case}
TODAY=$(date +%F)
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)

# A launcher in a scratch prefix: the game beside it in libexec, the sprites of this run's
# folder as its data, and this run's own state folder.
new_install() {
    new_run
    local prefix=$RUN/prefix
    mkdir -p "$prefix/bin" "$prefix/libexec"
    ln -s "$BIN" "$prefix/libexec/kestrin"
    ln -s "$GAME_DIR" "$prefix/share"
    sed -e 's|@KESTRIN_GAME_DIR@|../libexec|' -e 's|@KESTRIN_DATA_DIR@|../share|' \
        -e 's|@KESTRIN_VERSION@|test|' "$SOURCE_DIR/packaging/kestrin.in" >"$prefix/bin/kestrin"
    chmod +x "$prefix/bin/kestrin"
    LAUNCHER=$prefix/bin/kestrin
    DATA_COPY=$GAME_DIR
    export XDG_STATE_HOME=$RUN/state
    # Where the game runs, its log and its table are.
    GAME_DIR=$XDG_STATE_HOME/kestrin
    mkdir -p "$GAME_DIR"
}

# launch COLS ROWS [ARGUMENT...]: the launcher in a pane of that size.
launch() {
    local cols=$1 rows=$2
    shift 2
    local game=$BIN
    BIN=$LAUNCHER
    start_game "$cols" "$rows" xterm-256color "$* 2>'$RUN/errors'"
    BIN=$game
}

# The last line the game left in its pane.
last_line() { screen | grep -v '^ *$' | tail -n 1; }

# Ctrl+Up, Ctrl+Left, Alt+Up and Ctrl+Delete as xterm sends them, which xterm-256color's
# description adds above curses' standard keys, among Shift+F5 and Alt+x, which are standard
# codes (Alt+x is Escape, then x), with moves between them.
play_extended_keys() {
    local sequence
    for sequence in '\033[1;5A' '\033[15;2~' '\033[1;5D' '\033x' '\033[1;3A' '\033[3;5~'; do
        raw_text "$sequence"
        sleep 0.1
        keys Right
        sleep 0.1
    done
}

# play_and_keep [PLAY]: a game given up after some play (the function PLAY, play_some_keys
# unless given); sets SCORE from its line.
play_and_keep() {
    launch 80 24
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
    "${1:-play_some_keys}"
    keys q
    expect_status 0 15
    [[ $(last_line) =~ ^Score\ ([0-9]+),\ best ]] || fail "score line '$(last_line)'"
    SCORE=${BASH_REMATCH[1]}
    DEMO=$GAME_DIR/kestrin.demos/${SCORE}_${TODAY}_1.demo
    [ -f "$DEMO" ] || fail "no demo kept: $(ls -R "$GAME_DIR")"
}

# replay_ends STATUS LINE [ARGUMENT...]: a replay in a pane of 100 x 30 ends with that status,
# its last line matching LINE (an extended regular expression).
replay_ends() {
    local status=$1 line=$2
    shift 2
    new_pane_run
    launch 100 30 "$@"
    expect_status "$status" 20
    [[ $(last_line) =~ $line ]] || fail "last line '$(last_line)', expected /$line/"
}

# A fresh pane for the next launch, keeping the install and its state.
new_pane_run() {
    stop_server
    RUNS=$((RUNS + 1))
    RUN=$ROOT/run$RUNS
    mkdir -p "$RUN"
    TMUX_CMD=(tmux -L "kestrin-e2e-$$-$TEST_NAME-$RUNS" -f /dev/null)
}

# refused LINE ARGUMENT...: the launcher, outside any terminal, prints that line and exits with 1
# at once, never waiting on what it was given.
refused() {
    local want=$1 got status
    shift
    got=$(timeout 5 "$LAUNCHER" "$@" </dev/null 2>&1)
    status=$?
    ((status == 1)) || fail "status $status for $*, expected 1 (output: $got)"
    [ "$got" = "$want" ] || fail "for $*: '$got', expected '$want'"
}

case $CASE in
replay)
    new_install
    play_and_keep
    table_before=$(cat "$GAME_DIR/kestrin.scores")
    scores=$("$LAUNCHER" --scores)
    grep -qE "^ 1\. +$SCORE  $TODAY  demo$" <<<"$scores" || fail "--scores: $scores"
    replay_ends 0 "^Replay of #1 \($TODAY\): score $SCORE$" --replay
    [ "$(cat "$GAME_DIR/kestrin.scores")" = "$table_before" ] || fail "the replay changed the table"
    [ "$(find "$GAME_DIR/kestrin.demos" -type f | wc -l)" = 1 ] || fail "the replay kept a demo"
    screen | grep -q '^Score ' && fail "the replay printed a score line"
    ;;
sprites)
    new_install
    play_and_keep
    # Another colour is another sprite.
    sed -i 's/^color .*/color red/' "$DATA_COPY/zombie-up-spr.txt"
    replay_ends 1 "^Replay of #1 \($TODAY\) differs: the sprite files are not those it was recorded with$" --replay 1
    ;;
refused)
    new_install
    mkdir -p "$GAME_DIR/kestrin.demos"
    refused "kestrin: there is no game #3 in the table of best scores" --replay 3
    cd "$RUN" || fail "no run folder"
    refused "kestrin: cannot play $RUN/missing.demo: No such file or directory" --replay-file missing.demo
    mkfifo "$RUN/pipe.demo"
    refused "kestrin: cannot play $RUN/pipe.demo: not a regular file" --replay-file pipe.demo
    printf 'KDMO\001\002\003garbage' >"$RUN/damaged.demo"
    refused "kestrin: cannot play $RUN/damaged.demo: damaged or truncated (its checksum does not match)" \
        --replay-file damaged.demo
    ;;
extended-keys)
    new_install
    play_and_keep play_extended_keys
    grep -q 'demo not kept' "$RUN/errors" && fail "$(cat "$RUN/errors")"
    replay_ends 0 "^Replay of #1 \($TODAY\): score $SCORE$" --replay 1
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
note "PASS: replay $CASE"
