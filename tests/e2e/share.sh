#!/usr/bin/env bash
# A game played in a real terminal, exported as a terminal recording and played by the real
# clients of one: `asciinema cat` in a pane of the recorded size leaves the game's own last
# frame, cell for cell with colours, and the web player ends showing its text. The game's own
# last frame is what a replay of the demo sent its terminal, up to where its shut-down begins.
# Cases: asciinema-cat COLSxROWS [TERM], web-player COLSxROWS [TERM]: TERM is the type the
# recording is made for, xterm-256color unless given.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../clients/terminal_screen.sh"

CLIENT=${1:?a client}
SIZE=${2:?a size}
CAST_TERM=${3:-xterm-256color}
if [ "$CLIENT" = asciinema-cat ]; then clients_need asciinema; else player_need; fi
TODAY=$(date +%F)

# play_game COLS ROWS: a game out of the title, a few keys, then left to a zombie (a game over
# picture ends it) or given up after a while; its demo is kept as #1 and SCORE is its score.
play_game() {
    new_run
    start_game "$1" "$2" xterm-256color
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
    play_some_keys
    wait_until 20 ended || keys q
    expect_status 0 15
    local -a last
    mapfile -t last < <(screen | grep -v '^ *$' | tail -n 2)
    [[ ${last[1]:-} =~ ^Score\ ([0-9]+),\ best ]] || fail "score line '${last[1]:-}'"
    SCORE=${BASH_REMATCH[1]}
    note "played: ${last[0]} ${last[1]}"
}

# cut_before_shutdown FILE OUT: the bytes a replay sent its terminal, in FILE, up to where its
# shut-down begins. The shut-down moves the cursor to the bottom row and sends a newline there,
# which scrolls the frame up, then hands the terminal back (leaving the alternate screen where
# there is one) with no newline, and the replay's line follows: the cut is at the last newline
# before that line.
cut_before_shutdown() {
    local end newlines
    end=$(LC_ALL=C grep -obaF -- "Replay of #1" "$1" | head -n 1 | cut -d: -f1)
    [ -n "$end" ] || fail "no line of the replay in what it sent"
    newlines=$(head -c "$end" "$1" | LC_ALL=C tr -dc '\n' | wc -c)
    ((newlines > 0)) || fail "no newline of the shut-down in what the replay sent"
    head -c "$end" "$1" | head -n "$newlines" | head -c -1 >"$2"
}

# The text of a capture: no colours, no blanks at the ends of rows.
screen_text() { sed -E 's/\x1b\[[0-9;:]*m//g; s/ +$//' "$1"; }

[[ $SIZE =~ ^([0-9]+)x([0-9]+)$ ]] || fail "size '$SIZE', expected COLSxROWS"
cols=${BASH_REMATCH[1]} rows=${BASH_REMATCH[2]}
play_game "$cols" "$rows"
cast=$ROOT/game.cast
(cd "$GAME_DIR" && KESTRIN_EXPORT=$cast KESTRIN_DEMO_RANK=1 KESTRIN_TERM=$CAST_TERM \
    timeout 30 "$BIN" </dev/null >"$ROOT/export-out" 2>"$ROOT/export-errors") ||
    fail "the export failed: $(cat "$ROOT/export-errors")"
[ "$(cast_size "$cast")" = "$cols $rows" ] || fail "the recording's size: $(head -n 1 "$cast")"
term=$(head -n 1 "$cast" | sed -nE 's/.*"env": \{"TERM": "([^"]*)"\}.*/\1/p')
[ "$term" = "$CAST_TERM" ] || fail "terminal type '$term' in $(head -n 1 "$cast")"

# The game's own last frame: the demo replayed at 16 times its pace, on a terminal of the
# recording's type and size, every byte it sent kept by the pane's pipe.
new_pane_run
LAUNCH="env KESTRIN_DEMO_RANK=1 KESTRIN_SPEED=16" start_game "$cols" "$rows" "$term" \
    "2>'$RUN/errors'"
expect_status 0 30
[[ $(last_line) =~ ^Replay\ of\ \#1\ \($TODAY\):\ score\ $SCORE$ ]] ||
    fail "last line '$(last_line)', expected the replay to reach score $SCORE"
# The replay's last line is in the pipe once tmux has passed on all that came before it.
wait_until 5 grep -qF "Replay of #1" "$RUN/output" || fail "the pane's pipe lacks the last line"
cut_before_shutdown "$RUN/output" "$ROOT/last-frame.bytes"
bytes_screen "$cols" "$rows" "$ROOT/last-frame.bytes" "$ROOT/expected" ||
    fail "no screen of the replay's bytes"
screen_text "$ROOT/expected" | grep -qE " Score $SCORE( |$)" ||
    fail "the replay's last frame shows no score $SCORE: $(screen_text "$ROOT/expected")"

case $CLIENT in
asciinema-cat)
    cast_screen "$cast" "$ROOT/cat" || fail "no screen of asciinema cat"
    same_screen "$ROOT/expected" "$ROOT/cat" || fail "asciinema cat left another screen"
    ;;
web-player)
    node "$(dirname "$0")/../clients/player_rows.js" "$cast" --timeout 50 >"$ROOT/rows" ||
        fail "the player did not play the recording"
    screen_text "$ROOT/expected" | diff -u - "$ROOT/rows" >&2 ||
        fail "the player's rows are not the game's last frame"
    ;;
*)
    fail "unknown client $CLIENT"
    ;;
esac
note "PASS: share $CLIENT $SIZE $CAST_TERM"
