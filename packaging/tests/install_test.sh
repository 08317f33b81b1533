#!/usr/bin/env bash
# Installs the game into a temporary prefix and checks the installed files from the outside,
# the way a player meets them.
#
# install_test.sh MODE CMAKE STAGE_SCRIPT INSTALL_SCRIPT SOURCE_DATA VERSION BINDIR LIBEXECDIR
#                 DATADIR MANDIR
#   MODE launcher: the launcher's options, folders, links and failures, with a stand-in game
#   MODE manual:   the manual page renders without warnings and names the installed paths
#   MODE play:     DESTDIR staging, the manifest, and the real game in a detached tmux session
set -euo pipefail

mode=$1
cmake=$2
stage_script=$3
install_script=$4
source_data=$5
version=$6
bindir=$7
libexecdir=$8
datadir=$9
mandir=${10}
# The data folder sits at the top of the source tree, beside the Makefile whose uninstall runs.
source_dir=${source_data%/*}

for dir in "$bindir" "$libexecdir" "$datadir" "$mandir"; do
    if [[ $dir == /* ]]; then
        echo "SKIP: $dir is absolute, an install into a temporary prefix would write there"
        exit 77
    fi
done

unset TMUX XDG_STATE_HOME

# A blank in every path, so unquoted expansions in the launcher break the tests.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrin test.XXXXXX")
# Physical, as the launcher sees its own folder, so paths compare as text.
tmp=$(cd "$tmp" && pwd -P)
socket=
cleanup() {
    if [[ -n $socket ]]; then
        tmux -L "$socket" kill-server 2>/dev/null || true
    fi
    chmod -R u+rwx "$tmp" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() {
    if [[ $2 != "$3" ]]; then
        fail "$1: expected [$2], got [$3]"
    fi
}
finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# stage PREFIX MANIFEST [DESTDIR]
stage() {
    if [[ -n ${3:-} ]]; then
        DESTDIR=$3 "$cmake" -DINSTALL_SCRIPT="$install_script" -DMANIFEST="$2" \
            -DCMAKE_INSTALL_PREFIX="$1" -P "$stage_script" >"$tmp/stage.log"
    else
        env -u DESTDIR "$cmake" -DINSTALL_SCRIPT="$install_script" -DMANIFEST="$2" \
            -DCMAKE_INSTALL_PREFIX="$1" -P "$stage_script" >"$tmp/stage.log"
    fi
}

# uninstall MANIFEST [DESTDIR]: `make uninstall` with that manifest in place of the build's.
uninstall() {
    local build="$tmp/build of $RANDOM"
    mkdir -p "$build"
    cp "$1" "$build/install_manifest.txt"
    env -u MAKEFLAGS -u MAKELEVEL -u DESTDIR make -s -C "$source_dir" uninstall BUILD="$build" \
        DESTDIR="${2:-}" >/dev/null || fail "make uninstall failed"
    [[ ! -e $build/install_manifest.txt ]] || fail "make uninstall kept its manifest"
}

sprite_names() {
    local file
    for file in "$1"/*.txt; do
        if [[ -f $file ]]; then
            echo "${file##*/}"
        fi
    done
}

# Files below a folder, relative to it, sorted.
files_below() {
    (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
}

prefix="$tmp/pre fix"
launcher="$prefix/$bindir/kestrin"
game="$prefix/$libexecdir/kestrin/kestrin"
data="$prefix/$datadir/kestrin"
page="$prefix/$mandir/man6/kestrin.6"

# run DIR [ENV-SETTING...] -- [ARGUMENT...]: runs the launcher in DIR with XDG_STATE_HOME
# unset unless a setting gives it, then leaves status, out and err.
run() {
    local dir=$1
    shift
    local settings=()
    while [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    shift
    status=0
    (cd "$dir" && env -u XDG_STATE_HOME "${settings[@]}" "$launcher" "$@") \
        >"$tmp/out" 2>"$tmp/err" || status=$?
    out=$(cat "$tmp/out")
    err=$(cat "$tmp/err")
}

physical() {
    (cd "$1" && pwd -P)
}

launcher_tests() {
    stage "$prefix" "$tmp/manifest.txt"
    expect_eq "installed sprites" "$(sprite_names "$source_data")" "$(sprite_names "$data")"
    local name
    for name in $(sprite_names "$source_data"); do
        cmp -s "$source_data/$name" "$data/$name" || fail "$name differs from the source"
    done

    # A stand-in for the game reports where it ran and with how many arguments.
    mkdir -p "${game%/*}"
    cat >"$game" <<'EOF'
#!/bin/sh
pwd -P > "$KESTRIN_TEST_REPORT"
echo "$#" >> "$KESTRIN_TEST_REPORT"
exit 7
EOF
    chmod 755 "$game"

    local home="$tmp/home of player" here="$tmp/somewhere else" report="$tmp/report"
    mkdir -p "$home" "$here"
    local base=(HOME="$home" KESTRIN_TEST_REPORT="$report")
    local state="$home/.local/state/kestrin"

    # Options answer without starting the game or creating anything.
    run "$here" "${base[@]}" -- --help
    expect_eq "--help status" 0 "$status"
    [[ $out == "Usage: kestrin "* ]] || fail "--help printed [$out]"
    expect_eq "--help stderr" "" "$err"
    run "$here" "${base[@]}" -- --version
    expect_eq "--version status" 0 "$status"
    expect_eq "--version output" "kestrin $version" "$out"
    run "$here" "${base[@]}" -- --scores
    expect_eq "--scores status without a table" 0 "$status"
    [[ $out == "No scores yet"* ]] || fail "--scores without a table printed [$out]"
    expect_eq "--scores stderr" "" "$err"
    [[ ! -e $report ]] || fail "an option started the game"
    [[ ! -e $home/.local ]] || fail "an option created the state folder"

    local bad
    for bad in --frobnicate "" play -h; do
        run "$here" "${base[@]}" -- "$bad"
        expect_eq "status for [$bad]" 2 "$status"
        expect_eq "stdout for [$bad]" "" "$out"
        expect_eq "stderr lines for [$bad]" 1 "$(wc -l <"$tmp/err")"
        [[ $err == "kestrin: "*"'$bad'"* ]] || fail "message for [$bad]: [$err]"
        [[ ! -e $report ]] || fail "[$bad] started the game"
    done

    # A normal start: the state folder under HOME, every sprite linked, the game's status
    # passed on.
    run "$here" "${base[@]}" --
    expect_eq "status of the game" 7 "$status"
    expect_eq "stderr of a start" "" "$err"
    if [[ -d $state ]]; then
        expect_eq "game's folder and arguments" "$(physical "$state")"$'\n'0 "$(cat "$report")"
        for name in $(sprite_names "$source_data"); do
            [[ -L $state/$name && $(readlink -f "$state/$name") == "$(readlink -f "$data/$name")" ]] ||
                fail "$name is not linked to the installed file"
        done
    else
        fail "no state folder at $state"
    fi
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"
    rm -f "$report"

    # --scores shows the state folder's table, best first, without what is damaged in it.
    printf '57 2026-12-22\n\001\377 damage\n42 2026-12-21\n' >"$state/kestrin.scores"
    run "$here" "${base[@]}" -- --scores
    expect_eq "--scores status" 0 "$status"
    expect_eq "--scores output" "Best scores, kept in $state/kestrin.scores:
 1.      57  2026-12-22
 2.      42  2026-12-21" "$out"
    [[ ! -e $report ]] || fail "--scores started the game"
    printf '\001\377 damage\n' >"$state/kestrin.scores"
    run "$here" "${base[@]}" -- --scores
    [[ $out == "No scores yet"* ]] || fail "--scores with a damaged table printed [$out]"
    rm -f "$state/kestrin.scores"

    # XDG_STATE_HOME wins when absolute; a relative one would depend on the current folder.
    run "$here" "${base[@]}" XDG_STATE_HOME="$tmp/xdg state" --
    expect_eq "status with XDG_STATE_HOME" 7 "$status"
    expect_eq "folder with XDG_STATE_HOME" "$(physical "$tmp")/xdg state/kestrin" \
        "$(head -n 1 "$report")"
    rm -f "$report"
    run "$here" "${base[@]}" XDG_STATE_HOME=relative --
    expect_eq "status with a relative XDG_STATE_HOME" 7 "$status"
    expect_eq "folder with a relative XDG_STATE_HOME" "$(physical "$state")" \
        "$(head -n 1 "$report")"
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"
    rm -f "$report"

    # Links follow the installed files: stale ones go, broken ones are remade, new ones
    # appear; the player's own files stay.
    ln -sfn "$data/gone-spr.txt" "$state/gone-spr.txt"
    ln -sfn /nonexistent/title-screen-spr.txt "$state/title-screen-spr.txt"
    rm -f "$state/barrier-spr.txt"
    echo "my own barrier" >"$state/barrier-spr.txt"
    echo "last game" >"$state/kestrin.log"
    echo "new art" >"$data/new-spr.txt"
    run "$here" "${base[@]}" --
    expect_eq "status after refresh" 7 "$status"
    [[ ! -L $state/gone-spr.txt ]] || fail "the stale link stayed"
    [[ $(readlink "$state/title-screen-spr.txt") == "$data/title-screen-spr.txt" ]] ||
        fail "the broken link was not remade"
    [[ $(readlink "$state/new-spr.txt") == "$data/new-spr.txt" ]] || fail "no link to a new file"
    expect_eq "player's own sprite" "my own barrier" "$(cat "$state/barrier-spr.txt")"
    expect_eq "previous log" "last game" "$(cat "$state/kestrin.log")"
    rm -f "$data/new-spr.txt" "$report"
    run "$here" "${base[@]}" --
    [[ ! -L $state/new-spr.txt ]] || fail "the link to an uninstalled file stayed"
    rm -f "$report"

    # The launcher finds its files from where it stands: through a link to it, a relative link
    # to that link, a relative path, PATH, and after the whole prefix has moved. Each start
    # points the links at the files it found.
    local links="$tmp/links" moved="$tmp/moved prefix" installed=$launcher
    mkdir -p "$links"
    ln -s "$launcher" "$links/kestrin"
    ln -s kestrin "$links/again"
    local cases=(
        "$here|$links/kestrin|"
        "$here|$links/again|"
        "$prefix/$bindir|./kestrin|"
        "$here|kestrin|PATH=$prefix/$bindir:$PATH"
        "$here|$moved/$bindir/kestrin|"
    ) entry dir setting sprites
    for entry in "${cases[@]}"; do
        IFS='|' read -r dir launcher setting <<<"$entry"
        sprites=$data
        if [[ $launcher == "$moved"/* ]]; then
            mv "$prefix" "$moved"
            sprites=$moved/$datadir/kestrin
        fi
        run "$dir" "${base[@]}" ${setting:+"$setting"} --
        expect_eq "status started as $launcher" 7 "$status"
        expect_eq "stderr started as $launcher" "" "$err"
        expect_eq "game's folder started as $launcher" "$(physical "$state")" \
            "$(head -n 1 "$report" 2>/dev/null)"
        expect_eq "link started as $launcher" "$sprites/title-screen-spr.txt" \
            "$(readlink "$state/title-screen-spr.txt")"
        rm -f "$report"
        if [[ -d $moved ]]; then
            mv "$moved" "$prefix"
        fi
    done
    launcher=$installed
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"

    # Failures: one line on stderr, status 1, no game.
    expect_failure() {
        expect_eq "status when $1" 1 "$status"
        expect_eq "stderr lines when $1" 1 "$(wc -l <"$tmp/err")"
        [[ $err == "kestrin: "* ]] || fail "message when $1: [$err]"
        [[ ! -e $report ]] || fail "the game started when $1"
        rm -f "$report"
    }
    mv "$data" "$tmp/data away"
    run "$here" "${base[@]}" --
    expect_failure "the data folder is missing"
    [[ $err == *"$data"* ]] || fail "the message does not name $data: [$err]"
    mkdir "$data"
    run "$here" "${base[@]}" --
    expect_failure "the data folder is empty"
    rmdir "$data"
    mv "$tmp/data away" "$data"

    mv "$game" "$tmp/game away"
    run "$here" "${base[@]}" --
    expect_failure "the game program is missing"
    mv "$tmp/game away" "$game"

    echo "a file" >"$tmp/blocker"
    run "$here" "${base[@]}" XDG_STATE_HOME="$tmp/blocker" --
    expect_failure "the state folder cannot be made"
    run "$here" -u HOME KESTRIN_TEST_REPORT="$report" --
    expect_failure "neither HOME nor XDG_STATE_HOME is set"
    if (($(id -u) != 0)); then
        mkdir -p "$tmp/locked/kestrin"
        chmod 555 "$tmp/locked/kestrin"
        run "$here" "${base[@]}" XDG_STATE_HOME="$tmp/locked" --
        expect_failure "the state folder is not writable"
    fi
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"
}

manual_tests() {
    if ! command -v groff >/dev/null; then
        echo "SKIP: groff is missing"
        exit 77
    fi
    stage "$prefix" "$tmp/manifest.txt"
    [[ -f $page ]] || fail "no manual page at $page"

    local warnings
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed"
    expect_eq "groff warnings" "" "$warnings"
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null) ||
            fail "man -l failed"
        expect_eq "man warnings" "" "$warnings"
    fi
    if command -v lexgrog >/dev/null; then
        [[ $(lexgrog "$page") == *"kestrin - "* ]] || fail "whatis cannot read the NAME section"
    fi
    # The paths are those of this install, not of the configured prefix.
    grep -qxF ".I $data" "$page" || fail "the manual does not name $data"
    grep -qxF ".I $game" "$page" || fail "the manual does not name $game"
}

play_tests() {
    if ! command -v tmux >/dev/null; then
        echo "SKIP: tmux is missing"
        exit 77
    fi
    local sprites=() name
    for name in $(sprite_names "$source_data"); do
        sprites+=("$datadir/kestrin/$name")
    done
    expect_eq "sprite files in the source" 23 "${#sprites[@]}"
    local expected
    expected=$(printf '%s\n' "$bindir/kestrin" "$libexecdir/kestrin/kestrin" \
        "$mandir/man6/kestrin.6" "${sprites[@]}" | LC_ALL=C sort)

    # A staged install lands entirely under DESTDIR, names the final paths, and its manifest
    # removes all of it.
    local dest="$tmp/dest dir" final=/kestrin-test-prefix
    stage "$final" "$tmp/staged.txt" "$dest"
    expect_eq "staged files" "$expected" "$(files_below "$dest$final")"
    [[ ! -e $final ]] || fail "the staged install wrote to $final"
    ! grep -qF "$final" "$dest$final/$bindir/kestrin" ||
        fail "the staged launcher names the prefix $final instead of finding its files"
    expect_eq "staged manifest" "$(printf '%s\n' "$expected" | sed "s|^|$final/|")" \
        "$(LC_ALL=C sort "$tmp/staged.txt")"
    uninstall "$tmp/staged.txt" "$dest"
    expect_eq "files left after uninstall" "" "$(files_below "$dest")"
    [[ ! -e $dest$final/$libexecdir/kestrin && ! -e $dest$final/$datadir/kestrin ]] ||
        fail "uninstall left the game's folders"

    stage "$prefix" "$tmp/manifest.txt"
    expect_eq "installed files" "$expected" "$(files_below "$prefix")"

    # The real game in a real terminal, started from a folder that has nothing to do with it.
    local home="$tmp/home of player" here="$tmp/somewhere else" status_file="$tmp/status"
    mkdir -p "$home" "$here"
    socket="kestrin-install-$$-$RANDOM"
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    tmux -L "$socket" -f /dev/null new-session -d -s play -x 80 -y 24 \
        env -u XDG_STATE_HOME HOME="$home" \
        sh -c 'cd "$1" && "$2"; echo $? > "$3"' sh "$here" "$launcher" "$status_file"

    local screen="" tries
    for ((tries = 0; tries < 100; tries++)); do
        screen=$(tmux -L "$socket" capture-pane -p -t play 2>/dev/null || true)
        [[ $screen == *"Score 0"* ]] && break
        sleep 0.1
    done
    if [[ $screen != *"Score 0"* ]]; then
        fail "no title screen with \"Score 0\"; the screen was:"$'\n'"$screen"
    fi
    tmux -L "$socket" send-keys -t play q
    for ((tries = 0; tries < 100; tries++)); do
        [[ -s $status_file ]] && break
        sleep 0.1
    done
    expect_eq "exit status after q" 0 "$(cat "$status_file" 2>/dev/null)"

    local log="$home/.local/state/kestrin/kestrin.log"
    if [[ -f $log ]]; then
        [[ $(head -n 1 "$log") == *" start up" ]] || fail "first log line: $(head -n 1 "$log")"
        [[ $(tail -n 1 "$log") == *" LogManager::shutdown" ]] ||
            fail "last log line: $(tail -n 1 "$log")"
    else
        fail "no log at $log"
    fi
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"
    [[ ! -e $data/kestrin.log ]] || fail "a log landed in the data folder"

    uninstall "$tmp/manifest.txt"
    expect_eq "files left after uninstall" "" "$(files_below "$prefix")"
}

case $mode in
launcher) launcher_tests ;;
manual) manual_tests ;;
play) play_tests ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
finish
