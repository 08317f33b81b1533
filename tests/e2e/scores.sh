#!/usr/bin/env bash
# The table of best scores as players meet it: a game given up with 'q' prints its score and
# the best one after the terminal is back, and "kestrin.scores" keeps it; damaged tables are
# mended, a folder that cannot be written is reported and left alone, and quitting from the
# title keeps nothing. A table or folder without write bits is left alone even by root, a lock
# another game holds is waited for only so long, and a lock file that is a link is refused.
# The table is also printed for the player through the game's own reading of it.
# Cases: two-games, binary, half-line, huge, read-only, no-write-bits, held-lock, linked-lock,
# together, signal, title, shown.
source "$(dirname "$0")/lib.sh"

CASE=${1:?a case}
ENTRY='^(0|-?[1-9][0-9]*) [0-9]{4}-[0-9]{2}-[0-9]{2}$'
TODAY=$(date +%F)

table() { cat "$GAME_DIR/kestrin.scores"; }

# The score line the last game left in its pane. Where no log could be opened, the remains of
# "Error opening file" (no newline) follow it on the same row.
score_line() { screen | grep -oE '^Score -?[0-9]+, best -?[0-9]+' || true; }

expect_valid_table() {
    [ -f "$GAME_DIR/kestrin.scores" ] || fail "no kestrin.scores"
    local bad
    bad=$(LC_ALL=C grep -cvE "$ENTRY" "$GAME_DIR/kestrin.scores")
    ((bad == 0)) || fail "$bad damaged lines left in the table: $(table | head -c 300 | od -c | head)"
    [ -z "$(tail -c 1 "$GAME_DIR/kestrin.scores")" ] || fail "the table's last line has no newline"
    [ -z "$(find "$GAME_DIR" -name 'kestrin.scores.?*' ! -name kestrin.scores.lock)" ] ||
        fail "temporary files left: $(ls "$GAME_DIR")"
}

# A game in the current GAME_DIR: into play, give up, wait for the end. Sets SCORE and BEST
# from the line it printed.
play_a_game() {
    start_game 80 24 xterm-256color "2>'$RUN/errors'"
    # The title is the sign that keys reach the game, also without a log.
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
    keys q
    expect_status 0 12
    expect_terminal_restored
    local line
    line=$(score_line)
    [[ $line =~ ^Score\ ([0-9]+),\ best\ ([0-9]+)$ ]] || fail "score line '$line'"
    SCORE=${BASH_REMATCH[1]} BEST=${BASH_REMATCH[2]}
    ((BEST >= SCORE)) || fail "best $BEST below the game's score $SCORE"
}

# The table holds exactly these entries (one argument a line), highest first, an older day
# first on a tie.
expect_table() {
    expect_valid_table
    local want
    want=$(printf '%s\n' "$@" | sort -s -k1,1nr -k2,2)
    [ "$(table)" = "$want" ] || fail "table:"$'\n'"$(table)"$'\n'"expected:"$'\n'"$want"
}

expect_no_errors() {
    [ ! -s "$RUN/errors" ] || fail "standard error: $(cat "$RUN/errors")"
}

# A damaged table: the game plays and ends as usual, its valid entries stay, the rest goes.
damaged() {
    new_run
    "$@" >"$GAME_DIR/kestrin.scores"
    play_a_game
    expect_no_errors
    expect_shutdown_log
    ((BEST == (SCORE > 900 ? SCORE : 900))) || fail "best $BEST, expected the table's 900"
    expect_table "900 2020-01-01" "3 2020-01-02" "$SCORE $TODAY"
}

case $CASE in
two-games)
    new_run
    first_dir=$GAME_DIR
    play_a_game
    expect_no_errors
    ((BEST == SCORE)) || fail "the first game's best is $BEST, not its score $SCORE"
    expect_table "$SCORE $TODAY"
    first=$SCORE
    new_run
    GAME_DIR=$first_dir
    play_a_game
    expect_no_errors
    ((BEST == (SCORE > first ? SCORE : first))) || fail "best $BEST after $first and $SCORE"
    expect_table "$first $TODAY" "$SCORE $TODAY"
    [ -f "$GAME_DIR/kestrin.scores.lock" ] || fail "no kestrin.scores.lock"
    ;;
binary)
    damaged eval 'echo "900 2020-01-01"; head -c 4096 /dev/urandom; printf "\n3 2020-01-02\n"'
    ;;
half-line)
    damaged printf '900 2020-01-01\n3 2020-01-02\n77 2026-0'
    ;;
huge)
    # 16 MiB, of which the game reads the first 64 KiB.
    damaged eval 'printf "900 2020-01-01\n3 2020-01-02\n"; head -c 16777216 /dev/zero; echo'
    ;;
read-only)
    new_run
    printf '900 2020-01-01\n' >"$GAME_DIR/kestrin.scores"
    if (($(id -u) == 0)); then
        # Root writes anywhere: the game runs as nobody, in a folder of nobody's own.
        chmod 755 "$ROOT" "$RUN"
        chown -R 65534:65534 "$GAME_DIR"
        printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups %s\n' \
            "$BIN" >"$RUN/kestrin"
        chmod 755 "$RUN/kestrin"
        BIN=$RUN/kestrin
    fi
    chmod 555 "$GAME_DIR"
    before=$(ls -l --time-style=full-iso "$GAME_DIR")
    play_a_game
    chmod 755 "$GAME_DIR"
    ((BEST == 900)) || fail "best $BEST, expected the table's 900"
    [ "$(table)" = "900 2020-01-01" ] || fail "the table changed: $(table)"
    [ "$(ls -l --time-style=full-iso "$GAME_DIR")" = "$before" ] ||
        fail "the folder changed: $(ls -l "$GAME_DIR")"
    [ "$(wc -l <"$RUN/errors")" = 1 ] || fail "standard error: '$(cat "$RUN/errors")'"
    grep -qE '^kestrin: score not kept: kestrin\.scores(\.lock)?: ' "$RUN/errors" ||
        fail "standard error: $(cat "$RUN/errors")"
    ;;
no-write-bits)
    # As whoever runs the tests, root included: the bits say no.
    for what in table folder; do
        new_run
        printf '900 2020-01-01\n' >"$GAME_DIR/kestrin.scores"
        if [ $what = table ]; then chmod 444 "$GAME_DIR/kestrin.scores"; else chmod 555 "$GAME_DIR"; fi
        # The log is written all the same where root may write it.
        tables() { ls -la --time-style=full-iso "$GAME_DIR" | grep -F kestrin.scores; }
        before=$(tables)
        play_a_game
        chmod 755 "$GAME_DIR"
        ((BEST == 900)) || fail "$what: best $BEST, expected the table's 900"
        [ "$(table)" = "900 2020-01-01" ] || fail "$what: the table changed: $(table)"
        [ "$what" = table ] || [ "$(tables)" = "$before" ] ||
            fail "the table's files changed: $(ls -la "$GAME_DIR")"
        [ "$(cat "$RUN/errors")" = "kestrin: score not kept: kestrin.scores: read-only" ] ||
            fail "$what: standard error: '$(cat "$RUN/errors")'"
    done
    ;;
held-lock)
    new_run
    printf '900 2020-01-01\n' >"$GAME_DIR/kestrin.scores"
    # Another game that never lets go of the table: the lock goes with the sleep.
    (
        exec 9>"$GAME_DIR/kestrin.scores.lock"
        flock 9
        exec sleep 60
    ) >/dev/null 2>&1 &
    holder=$!
    wait_until 2 test -e "$GAME_DIR/kestrin.scores.lock" || fail "the lock was not taken"
    play_a_game
    kill "$holder"
    ((BEST == (SCORE > 900 ? SCORE : 900))) || fail "best $BEST, expected the table's 900"
    [ "$(table)" = "900 2020-01-01" ] || fail "the table changed: $(table)"
    [ "$(cat "$RUN/errors")" = "kestrin: score not kept: kestrin.scores: another game holds the table" ] ||
        fail "standard error: '$(cat "$RUN/errors")'"
    ;;
linked-lock)
    new_run
    printf '900 2020-01-01\n' >"$GAME_DIR/kestrin.scores"
    ln -s "$RUN/elsewhere" "$GAME_DIR/kestrin.scores.lock"
    play_a_game
    [ ! -e "$RUN/elsewhere" ] || fail "the game made a file through the linked lock"
    [ "$(table)" = "900 2020-01-01" ] || fail "the table changed: $(table)"
    [ "$(cat "$RUN/errors")" = "kestrin: score not kept: kestrin.scores.lock: a symbolic link, not a file" ] ||
        fail "standard error: '$(cat "$RUN/errors")'"
    ;;
shown)
    # Damaged, out-of-order and out-of-range lines, and more valid entries than a table keeps,
    # all better than a game given up at once, so the game's own table is what is shown.
    new_run
    printf '%s\n' "1000 2026-01-05" "99999999999 2026-01-01" "2000 2026-02-30" "+1500 2026-01-01" \
        "1005 2025-12-31" "01200 2026-01-01" "1300 2024-02-29" "1300 2023-02-29" "1100 2026-01-01 " \
        "1010 2026-01-01" "1020 2026-01-01" "1030 2026-01-01" "1040 2026-01-01" "1050 2026-01-01" \
        "1060 2026-01-01" "1070 2026-01-01" "-5 2026-01-01" "2147483647 2026-13-01" >"$GAME_DIR/kestrin.scores"
    printf '3000 2026-01-01' >>"$GAME_DIR/kestrin.scores"
    show() { (cd "$RUN" && KESTRIN_SHOW_SCORES=$1 "$BIN" </dev/null 2>"$RUN/show-errors"); }
    shown=$(show "$GAME_DIR/kestrin.scores") || fail "showing the table failed"
    [ ! -s "$RUN/show-errors" ] || fail "standard error: $(cat "$RUN/show-errors")"
    [ ! -e "$RUN/kestrin.log" ] || fail "showing the table started the game's managers"
    [ "$(head -n 1 <<<"$shown")" = "Best scores, kept in $GAME_DIR/kestrin.scores:" ] ||
        fail "header '$(head -n 1 <<<"$shown")'"
    play_a_game
    kept=$(table | awk '{ printf "%2d. %7d  %s\n", NR, $1, $2 }')
    [ "$(tail -n +2 <<<"$shown")" = "$kept" ] ||
        fail "shown:"$'\n'"$shown"$'\n'"the game keeps:"$'\n'"$(table)"
    [ "$(wc -l <<<"$kept")" = 10 ] || fail "the game kept $(wc -l <<<"$kept") entries"
    # What is no table, and a name full of escapes.
    none='No scores yet: finish a game and it will be kept here.'
    for path in "$RUN/missing" "$RUN" ""; do
        [ "$(show "$path")" = "$none" ] || fail "showing '$path': $(show "$path")"
    done
    odd=$RUN/$'a\e]0;x.scores'
    cp "$GAME_DIR/kestrin.scores" "$odd"
    [ "$(show "$odd" | head -n 1)" = "Best scores, kept in $RUN/a?]0;x?.scores:" ] ||
        fail "the table's name was shown as $(show "$odd" | head -n 1 | od -c | head -3)"
    ;;
together)
    # Two games in one folder, each in a terminal of its own, given up at the same moment.
    new_run
    shared=$GAME_DIR
    runs=() servers=()
    for game in first second; do
        ((${#runs[@]} == 0)) || new_run
        GAME_DIR=$shared
        start_game 80 24 xterm-256color
        wait_until 5 on_title || fail "no title screen in the $game game"
        keys p
        wait_until 5 in_play || fail "no play screen in the $game game"
        runs+=("$RUN") servers+=("${TMUX_CMD[*]}")
    done
    for server in "${servers[@]}"; do
        $server send-keys -t e2e q &
    done
    wait
    entries=()
    for i in 0 1; do
        RUN=${runs[i]}
        read -ra TMUX_CMD <<<"${servers[i]}"
        expect_status 0 12
        line=$(score_line)
        [[ $line =~ ^Score\ ([0-9]+),\ best\ [0-9]+$ ]] || fail "score line '$line'"
        entries+=("${BASH_REMATCH[1]} $TODAY")
    done
    expect_table "${entries[@]}"
    ;;
signal)
    # Ctrl-C in play: the score is kept and printed before the game ends by the signal.
    new_run
    start_game 80 24 xterm-256color "2>'$RUN/errors'"
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
    pid=$(game_pid) || fail "no game process under the pane's shell"
    kill -s INT "$pid"
    status=$(wait_status 5) || fail "the game was still running 5 s after SIGINT"
    ((status == 130)) || fail "exit status $status after SIGINT, expected 130"
    expect_terminal_restored
    expect_no_errors
    line=$(score_line)
    [[ $line =~ ^Score\ ([0-9]+),\ best\ ([0-9]+)$ ]] || fail "score line '$line'"
    expect_table "${BASH_REMATCH[1]} $TODAY"
    ;;
title)
    new_run
    start_game 80 24 xterm-256color "2>'$RUN/errors'"
    wait_ready
    wait_until 5 on_title || fail "no title screen"
    keys q
    expect_status 0 5
    expect_no_errors
    [ -z "$(score_line)" ] || fail "quitting from the title printed '$(score_line)'"
    if [ -e "$GAME_DIR/kestrin.scores" ] || [ -e "$GAME_DIR/kestrin.scores.lock" ]; then
        fail "quitting from the title left a table: $(ls "$GAME_DIR")"
    fi
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
note "scores: $CASE passed"
