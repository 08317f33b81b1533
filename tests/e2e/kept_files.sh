#!/usr/bin/env bash
# What a game keeps in its folder, against kills and hostile layouts: games killed with -9 during
# their last writes leave no entry without its demo and no temporary file once the next game has
# ended; a "kestrin.demos" that is a link costs the demo with one line, and what the link points
# to stays untouched; a FIFO in the table's place is named for what it is; `--scores` marks only
# a demo that `--replay` plays, and the two agree on what they refuse.
# Cases: killed, linked-demos, fifo-table, refused-demo.
source "$(dirname "$0")/lib.sh"

CASE=${1:?a case}
TODAY=$(date +%F)

table() { cat "$GAME_DIR/kestrin.scores"; }

# The game asked for something outside any terminal, from its folder, as the launcher asks.
ask() { (cd "$GAME_DIR" && timeout 5 env "$@" "$BIN" </dev/null 2>&1); }
shown() { ask KESTRIN_SHOW_SCORES=kestrin.scores; }

# A game in the current GAME_DIR from its title into play, standard error kept.
into_play() {
    start_game 80 24 xterm-256color "2>'$RUN/errors'"
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "no play screen after 'p'"
}

# A game given up at once, to its end.
short_game() {
    into_play
    keys q
    expect_status 0 12
}

# The demo names the table's entries have, in table order: score, day and place among the
# entries of that score and day.
entry_demos() {
    awk '{ n[$0]++; print $1 "_" $2 "_" n[$0] ".demo" }' "$GAME_DIR/kestrin.scores"
}

# Nothing but the table, its lock, the log, the sprites and the entries' own demos.
expect_only_kept_files() {
    local extra
    extra=$(cd "$GAME_DIR" && find . -mindepth 1 ! -name '*-spr.txt' ! -name kestrin.log \
        ! -name kestrin.scores ! -name kestrin.scores.lock ! -path ./kestrin.demos \
        ! -path './kestrin.demos/*.demo')
    [ -z "$extra" ] || fail "files left beside the table: $extra"
    local demos
    demos=$(cd "$GAME_DIR/kestrin.demos" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
    [ "$demos" = "$(entry_demos | LC_ALL=C sort)" ] ||
        fail "demos:"$'\n'"$demos"$'\n'"for the table:"$'\n'"$(table)"
}

case $CASE in
killed)
    new_run
    shared=$GAME_DIR
    killed=0
    for trial in $(seq 20); do
        new_run
        GAME_DIR=$shared
        # Ten equal scores fill the table, after which a game writes nothing new.
        if [ -f "$GAME_DIR/kestrin.scores" ] && (($(wc -l <"$GAME_DIR/kestrin.scores") == 10)); then
            rm "$GAME_DIR/kestrin.scores"
        fi
        into_play
        pid=$(game_pid) || fail "no game process under the pane's shell"
        keys q
        # The log's last line comes some five seconds later, when the game-over screen is
        # done; the table and the demo are written in the few milliseconds after it.
        sleep 4.5
        until grep -qsF LogManager::shutdown "$GAME_DIR/kestrin.log"; do :; done
        for ((spin = RANDOM % 2000; spin > 0; spin--)); do :; done
        kill -KILL "$pid" 2>/dev/null
        status=$(wait_status 12) || fail "trial $trial: the game did not end"
        if [ "$status" = 137 ]; then
            killed=$((killed + 1))
            left=$(find "$GAME_DIR" -name '.kestrin-tmp-*' | wc -l)
            note "trial $trial: killed, $left temporary files left"
        fi
        stop_server
    done
    note "$killed of 20 games killed before they ended"
    new_run
    GAME_DIR=$shared
    short_game
    [ ! -s "$RUN/errors" ] || fail "standard error: $(cat "$RUN/errors")"
    expect_only_kept_files
    [ -z "$(find "$GAME_DIR" -name '.kestrin-tmp-*')" ] || fail "temporary files left"
    # Every entry has its demo, as the game itself reads them.
    listing=$(shown)
    entries=$(grep -cE '^ ?[0-9]+\. ' <<<"$listing")
    ((entries == $(wc -l <"$GAME_DIR/kestrin.scores"))) || fail "--scores: $listing"
    ((entries == $(grep -cE '  demo$' <<<"$listing"))) || fail "an entry without its demo: $listing"
    ;;
linked-demos)
    new_run
    elsewhere=$RUN/elsewhere
    mkdir "$elsewhere"
    # A file named as the game's demo would be, and one as a demo of no entry is.
    printf 'theirs' >"$elsewhere/0_${TODAY}_1.demo"
    printf 'theirs' >"$elsewhere/5_2020-01-01_1.demo"
    printf 'theirs' >"$elsewhere/.kestrin-tmp-aB3dE6"
    before=$(ls -lA --time-style=full-iso "$elsewhere")
    ln -s "$elsewhere" "$GAME_DIR/kestrin.demos"
    short_game
    [ "$(cat "$RUN/errors")" = "kestrin: demo not kept: kestrin.demos: a symbolic link, not a folder" ] ||
        fail "standard error: '$(cat "$RUN/errors")'"
    [ "$(wc -l <"$GAME_DIR/kestrin.scores")" = 1 ] || fail "the table: $(table)"
    [ "$(ls -lA --time-style=full-iso "$elsewhere")" = "$before" ] ||
        fail "the link's folder changed: $(ls -lA "$elsewhere")"
    for file in "$elsewhere"/* "$elsewhere"/.kestrin-tmp-*; do
        [ "$(cat "$file")" = theirs ] || fail "$file was written"
    done
    [ -L "$GAME_DIR/kestrin.demos" ] || fail "the link was replaced"
    ;;
fifo-table)
    new_run
    mkfifo "$GAME_DIR/kestrin.scores"
    short_game
    [ "$(cat "$RUN/errors")" = "kestrin: score not kept: kestrin.scores: not a regular file" ] ||
        fail "standard error: '$(cat "$RUN/errors")'"
    [ -p "$GAME_DIR/kestrin.scores" ] || fail "the FIFO was replaced"
    ;;
refused-demo)
    new_run
    short_game
    entry=$(table)
    demo=$GAME_DIR/kestrin.demos/$(entry_demos)
    [ -f "$demo" ] || fail "no demo kept: $(ls -R "$GAME_DIR")"
    grep -qE '^ 1\. .*  demo$' <<<"$(shown)" || fail "--scores: $(shown)"
    title="#1 (${entry#* })"
    # Whatever --replay refuses, --scores does not mark, and --replay says why at once.
    cp "$demo" "$RUN/kept.demo"
    for what in damaged fifo folder missing; do
        rm -rf "$demo"
        case $what in
        # One byte of the middle changed.
        damaged)
            cp "$RUN/kept.demo" "$demo"
            middle=$(($(stat -c %s "$demo") / 2))
            byte=$(od -An -tu1 -j "$middle" -N 1 "$demo")
            # shellcheck disable=SC2059 # the byte's escape is the format
            printf "\\$(printf %03o $((byte ^ 0xff)))" |
                dd of="$demo" bs=1 seek="$middle" conv=notrunc status=none
            ;;
        fifo) mkfifo "$demo" ;;
        folder) mkdir "$demo" ;;
        missing) ;;
        esac
        grep -qE '^ 1\. ' <<<"$(shown)" || fail "$what: --scores: $(shown)"
        grep -qE 'demo$' <<<"$(shown)" && fail "$what: --scores marks it: $(shown)"
        replayed=$(ask KESTRIN_DEMO_RANK=1)
        status=$?
        ((status == 1)) || fail "$what: --replay 1 ended with $status: $replayed"
        case $what in
        missing) want="kestrin: game $title has no demo" ;;
        # The reader's own reason, whatever its words.
        damaged) want="kestrin: cannot play kestrin.demos/${demo##*/}: ?*" ;;
        *) want="kestrin: cannot play kestrin.demos/${demo##*/}: not a regular file" ;;
        esac
        # shellcheck disable=SC2053 # a pattern on the right
        [[ $replayed == $want ]] || fail "$what: --replay 1 said '$replayed', not '$want'"
    done
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
note "kept_files: $CASE passed"
