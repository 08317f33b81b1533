#!/usr/bin/env bash
# Demos as players meet them, through the launcher: a game played with keys keeps its demo,
# `--scores` marks it, and `--replay 1` in a pane of another size plays the same game to the
# same score, leaving the table as it was; a damaged demo, a FIFO, a missing file or rank are
# refused with one line, and a demo played with other sprites says it differs. Watching a
# replay: Alt with a key goes nowhere, space pauses it (the screen stands still) and resumes
# it, + and - change its speed, and it still plays to the same score; a speed the game does not
# take is refused with one line. Keys a terminal's description adds above curses' standard ones
# are kept and replayed too.
# Cases: replay, sprites, refused, controls, speed, extended-keys.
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

# replay_at SPEED: the game program itself replays #1 at that speed in a pane of 80 x 24, asked
# as the launcher asks it.
replay_at() {
    new_pane_run
    LAUNCH="env KESTRIN_DEMO_RANK=1 KESTRIN_SPEED=$1" start_game 80 24 xterm-256color \
        "2>'$RUN/errors'"
}

# The replay's last line: #1 played to the score it was kept with.
expect_played_out() {
    expect_status 0 30
    [[ $(last_line) =~ ^Replay\ of\ \#1\ \($TODAY\):\ score\ $SCORE$ ]] ||
        fail "last line '$(last_line)', expected the replay to reach score $SCORE"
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
controls)
    new_install
    play_and_keep
    # At half speed, so that the replay's play outlasts what is typed into it.
    replay_at 0.5
    wait_until 10 in_play || fail "the replay shows no play"
    # Alt with x, as a terminal sends it: an Escape and the key together.
    raw_text "\033x"
    sleep 0.5
    ended && fail "Alt+x stopped the replay"
    keys Space
    sleep 0.3
    paused_screen=$(screen)
    sleep 1
    [ "$(screen)" = "$paused_screen" ] || fail "the screen of the paused replay changed"
    ended && fail "the paused replay ended"
    # Four times as fast, from the pause on.
    keys + + +
    keys Space
    expect_played_out
    ;;
speed)
    new_install
    play_and_keep
    log_before=$(cat "$GAME_DIR/kestrin.log")
    for speed in 0 abc 16.5 0.2 inf 1e1 0x10 '2 ' ''; do
        got=$(cd "$GAME_DIR" && KESTRIN_DEMO_RANK=1 KESTRIN_SPEED=$speed timeout 5 "$BIN" \
            </dev/null 2>&1)
        status=$?
        ((status == 1)) || fail "status $status for --speed '$speed', expected 1 (output: $got)"
        [ "$got" = "kestrin: --speed takes a number from 0.25 to 16, not '$speed'" ] ||
            fail "for --speed '$speed': '$got'"
    done
    [ "$(cat "$GAME_DIR/kestrin.log")" = "$log_before" ] || fail "a speed refused wrote a log"
    replay_at 16
    expect_played_out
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
