#!/usr/bin/env bash
# Installs the game into a temporary prefix and checks the installed files from the outside,
# the way a player meets them.
#
# install_test.sh MODE CMAKE STAGE_SCRIPT INSTALL_SCRIPT SOURCE_DATA VERSION BINDIR LIBEXECDIR
#                 DATADIR MANDIR
#   MODE launcher: the launcher's options, folders, links and failures, with a stand-in game
#   MODE manual:   the manual page renders without warnings and names the installed paths
#   MODE play:     make install and uninstall: DESTDIR staging, the manifest, two prefixes from
#                  one build, and the real game in a detached tmux session
#   MODE together: twenty launches at once of one prefix into one state folder, all playing
#   MODE scores:   --scores shows the table as the real game reads it
#   MODE escapes:  names from outside reach the terminal with their control characters shown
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
# The data folder sits at the top of the source tree, beside the Makefile whose install and
# uninstall run; the install script lies in the build's packaging folder.
source_dir=${source_data%/*}
build_dir=${install_script%/packaging/cmake_install.cmake}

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

# make_rule RULE PREFIX [DESTDIR]: `make install` or `make uninstall` of this build, which is
# not built again.
make_rule() {
    env -u MAKEFLAGS -u MAKELEVEL -u DESTDIR make -s -C "$source_dir" -o game -o configure "$1" \
        BUILD="$build_dir" PREFIX="$2" DESTDIR="${3:-}"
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
    # No terminal, so a game that starts by mistake refuses at once instead of waiting for keys.
    (cd "$dir" && env -u XDG_STATE_HOME "${settings[@]}" "$launcher" "$@") \
        </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
    out=$(cat "$tmp/out")
    err=$(cat "$tmp/err")
}

physical() {
    (cd "$1" && pwd -P)
}

# What a state folder holds besides sprites and the log, such as a launch's temporary links.
leftovers() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name '*.txt' ! -name kestrin.log -printf '%f\n'
}

launcher_tests() {
    stage "$prefix" "$tmp/manifest.txt"
    expect_eq "installed sprites" "$(sprite_names "$source_data")" "$(sprite_names "$data")"
    local name
    for name in $(sprite_names "$source_data"); do
        cmp -s "$source_data/$name" "$data/$name" || fail "$name differs from the source"
    done

    # A stand-in for the game reports where it ran, with how many arguments, and what it was
    # asked through its environment.
    mkdir -p "${game%/*}"
    cat >"$game" <<'EOF'
#!/bin/sh
pwd -P > "$KESTRIN_TEST_REPORT"
echo "$#" >> "$KESTRIN_TEST_REPORT"
echo "scores ${KESTRIN_SHOW_SCORES-unset}" >> "$KESTRIN_TEST_REPORT"
echo "demo ${KESTRIN_DEMO-unset}" >> "$KESTRIN_TEST_REPORT"
echo "rank ${KESTRIN_DEMO_RANK-unset}" >> "$KESTRIN_TEST_REPORT"
echo "check ${KESTRIN_CHECK-unset}" >> "$KESTRIN_TEST_REPORT"
echo "export ${KESTRIN_EXPORT-unset}" >> "$KESTRIN_TEST_REPORT"
echo "speed ${KESTRIN_SPEED-unset}" >> "$KESTRIN_TEST_REPORT"
echo "term ${KESTRIN_TERM-unset}" >> "$KESTRIN_TEST_REPORT"
exit 7
EOF
    chmod 755 "$game"

    local home="$tmp/home of player" here="$tmp/somewhere else" report="$tmp/report"
    mkdir -p "$home" "$here"
    local base=(HOME="$home" KESTRIN_TEST_REPORT="$report")
    local state="$home/.local/state/kestrin"
    # Every setting for one run of the game program, as the player's environment might hold
    # them, and what the stand-in reports when none reaches it.
    local inherited=(KESTRIN_SHOW_SCORES="$tmp/table" KESTRIN_DEMO=1 KESTRIN_DEMO_RANK=2
        KESTRIN_CHECK=1 KESTRIN_EXPORT=- KESTRIN_SPEED=2 KESTRIN_TERM=vt100)
    local unasked="rank unset
check unset
export unset
speed unset
term unset"

    # Options answer without creating anything; only --scores asks the game program, which
    # reads the table itself, and its status is the launcher's.
    run "$here" "${base[@]}" -- --help
    expect_eq "--help status" 0 "$status"
    [[ $out == "Usage: kestrin "* ]] || fail "--help printed [$out]"
    expect_eq "--help stderr" "" "$err"
    run "$here" "${base[@]}" -- --version
    expect_eq "--version status" 0 "$status"
    expect_eq "--version output" "kestrin $version" "$out"
    [[ ! -e $report ]] || fail "an option started the game"
    run "$here" "${base[@]}" "${inherited[@]}" -- --scores
    expect_eq "--scores status" 7 "$status"
    expect_eq "--scores stderr" "" "$err"
    expect_eq "what --scores asked the game program" "$(physical "$here")
0
scores $state/kestrin.scores
demo unset
$unasked" "$(cat "$report" 2>/dev/null)"
    rm -f "$report"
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

    # A bad rank, a missing value, or options that do not go together: one line, status 1, and
    # neither the game nor the state folder.
    # Each case: the arguments, one word between semicolons, and the message.
    local refusals=(
        "--check;0|--check takes a rank from 1 to 10, not '0'"
        "--check;11|--check takes a rank from 1 to 10, not '11'"
        "--replay;0|--replay takes a rank from 1 to 10, not '0'"
        "--export|--export needs a rank from 1 to 10"
        "--export;x|--export takes a rank from 1 to 10, not 'x'"
        "--export;-1|--export takes a rank from 1 to 10, not '-1'"
        $'--export;1\e[31m|--export takes a rank from 1 to 10, not \'1?[31m\''
        "--export-file|--export-file needs a DEMO"
        "--check-file;|--check-file needs a FILE"
        "--replay;1;--speed|--speed needs a value"
        "--export;1;--term;|--term needs a value"
        "--speed;2|--speed goes with --replay or --replay-file"
        "--check;--speed;2|--speed goes with --replay or --replay-file"
        "--term;vt100|--term goes with --export or --export-file"
        "--replay;1;--term;vt100|--term goes with --export or --export-file"
        "--check;--export;1|--export cannot go with --check"
        "--export-file;d;--replay|--replay cannot go with --export-file"
        "--check;--scores|--scores cannot go with --check"
    ) refusal arguments message words
    for refusal in "${refusals[@]}"; do
        IFS='|' read -r arguments message <<<"$refusal"
        IFS=';' read -r -a words <<<"$arguments"
        # A trailing empty word is read as none.
        [[ $arguments != *';' ]] || words+=("")
        run "$here" "${base[@]}" -- "${words[@]}"
        expect_eq "status for [$arguments]" 1 "$status"
        expect_eq "stderr for [$arguments]" "kestrin: $message" "$err"
        expect_eq "stdout for [$arguments]" "" "$out"
        [[ ! -e $report ]] || fail "[$arguments] started the game"
    done
    [[ ! -e $home/.local ]] || fail "a refused option created the state folder"

    # A normal start: the state folder under HOME, every sprite linked, the game's status
    # passed on, and nothing meant for one run of the game program inherited by a game.
    run "$here" "${base[@]}" "${inherited[@]}" --
    expect_eq "status of the game" 7 "$status"
    expect_eq "stderr of a start" "" "$err"
    if [[ -d $state ]]; then
        expect_eq "game's folder, arguments and environment" "$(physical "$state")
0
scores unset
demo unset
$unasked" "$(cat "$report")"
        for name in $(sprite_names "$source_data"); do
            [[ -L $state/$name && $(readlink -f "$state/$name") == "$(readlink -f "$data/$name")" ]] ||
                fail "$name is not linked to the installed file"
        done
    else
        fail "no state folder at $state"
    fi
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"
    rm -f "$report"

    # What each option asks the game program, in the state folder: files named from where the
    # player stands made absolute, values the game judges passed as they are, nothing else set.
    local where
    where=$(physical "$here")
    # Each case: the arguments, one word between semicolons, and the settings, between commas.
    local asks=(
        "--check|check 1"
        "--check;3|rank 3,check 1"
        "--check;2;--check|check 1"
        "--check-file;some demo|demo $where/some demo,check 1"
        "--check-file;/a.demo|demo /a.demo,check 1"
        "--export;2|rank 2,export -"
        "--export;10;-|rank 10,export -"
        "--export;1;out file.cast|rank 1,export $where/out file.cast"
        "--export;1;../x.cast;--term;vt100|rank 1,export $where/../x.cast,term vt100"
        "--term;no such term;--export;4|rank 4,export -,term no such term"
        "--export-file;my.demo|demo $where/my.demo,export -"
        "--export-file;/d.demo;/o.cast|demo /d.demo,export /o.cast"
        "--replay|rank 1"
        "--replay;2;--speed;4|rank 2,speed 4"
        "--speed;fast;--replay-file;d.demo|demo $where/d.demo,speed fast"
        "--replay;2;--replay-file;d.demo|demo $where/d.demo"
        "--replay-file;d.demo;--replay;3|demo $where/d.demo"
    ) ask settings
    for ask in "${asks[@]}"; do
        IFS='|' read -r arguments settings <<<"$ask"
        IFS=';' read -r -a words <<<"$arguments"
        run "$here" "${base[@]}" "${inherited[@]}" -- "${words[@]}"
        expect_eq "status for [$arguments]" 7 "$status"
        expect_eq "stderr for [$arguments]" "" "$err"
        expect_eq "folder for [$arguments]" "$(physical "$state")" "$(head -n 1 "$report")"
        expect_eq "what [$arguments] asked the game program" "${settings//,/$'\n'}" \
            "$(tail -n +3 "$report" | grep -v ' unset$')"
        rm -f "$report"
    done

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

    # Links follow the installed files: stale ones go, broken ones are remade, one to a folder
    # is replaced (not joined by a link inside that folder), new ones appear, and a link that
    # is already right stays the very link it was; the player's own files stay.
    ln -sfn "$data/gone-spr.txt" "$state/gone-spr.txt"
    ln -sfn /nonexistent/title-screen-spr.txt "$state/title-screen-spr.txt"
    mkdir -p "$tmp/a folder"
    ln -sfn "$tmp/a folder" "$state/ammo-pickup-spr.txt"
    local kept_link
    kept_link=$(stat -c '%i %z' "$state/player-up-spr.txt")
    rm -f "$state/barrier-spr.txt"
    echo "my own barrier" >"$state/barrier-spr.txt"
    echo "last game" >"$state/kestrin.log"
    echo "new art" >"$data/new-spr.txt"
    run "$here" "${base[@]}" --
    expect_eq "status after refresh" 7 "$status"
    [[ ! -L $state/gone-spr.txt ]] || fail "the stale link stayed"
    [[ $(readlink "$state/title-screen-spr.txt") == "$data/title-screen-spr.txt" ]] ||
        fail "the broken link was not remade"
    [[ $(readlink "$state/ammo-pickup-spr.txt") == "$data/ammo-pickup-spr.txt" ]] ||
        fail "the link to a folder was not replaced"
    expect_eq "the folder a link pointed at" "" "$(ls -A "$tmp/a folder")"
    expect_eq "the link that was right" "$kept_link" "$(stat -c '%i %z' "$state/player-up-spr.txt")"
    expect_eq "links made under other names and left" "" "$(leftovers "$state")"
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
    make_rule install "$final" "$dest" >/dev/null || fail "make install into DESTDIR failed"
    expect_eq "staged files" "$expected" "$(files_below "$dest$final")"
    [[ ! -e $final ]] || fail "the staged install wrote to $final"
    ! grep -qF "$final" "$dest$final/$bindir/kestrin" ||
        fail "the staged launcher names the prefix $final instead of finding its files"
    expect_eq "staged manifest" "$(printf '%s\n' "$expected" | sed "s|^|$final/|")" \
        "$(LC_ALL=C sort "$build_dir/install_manifest.txt")"
    make_rule uninstall "$final" "$dest" >/dev/null || fail "make uninstall from DESTDIR failed"
    expect_eq "files left after uninstall" "" "$(files_below "$dest")"
    [[ ! -e $dest$final/$libexecdir/kestrin && ! -e $dest$final/$datadir/kestrin ]] ||
        fail "uninstall left the game's folders"

    # Two prefixes from one build: each uninstall removes what went into its own, whichever
    # was installed last, and says so when nothing was installed there.
    local other="$tmp/other prefix"
    make_rule install "$other" >/dev/null || fail "make install into a second prefix failed"
    make_rule install "$prefix" >/dev/null || fail "make install failed"
    expect_eq "installed files" "$expected" "$(files_below "$prefix")"
    expect_eq "files in the second prefix" "$expected" "$(files_below "$other")"
    # As typed, with a slash at its end.
    make_rule uninstall "$other/" >/dev/null || fail "make uninstall of the second prefix failed"
    expect_eq "files left in the second prefix" "" "$(files_below "$other")"
    expect_eq "files in the first prefix after the second's uninstall" "$expected" \
        "$(files_below "$prefix")"
    local again
    again=$(make_rule uninstall "$other" 2>/dev/null) && fail "a second uninstall succeeded"
    expect_eq "a second uninstall" "nothing installed into $other from $build_dir" "$again"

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

    make_rule uninstall "$prefix" >/dev/null || fail "make uninstall failed"
    expect_eq "files left after uninstall" "" "$(files_below "$prefix")"
}

need_tmux() {
    if ! command -v tmux >/dev/null; then
        echo "SKIP: tmux is missing"
        exit 77
    fi
}

# Twenty players start the game at the same moment, into one state folder whose links all
# need replacing: every launch reaches the title with its picture, loads every sprite, and quits
# with q, status 0.
together_tests() {
    need_tmux
    stage "$prefix" "$tmp/manifest.txt"
    local home="$tmp/home of player" here="$tmp/somewhere else" runs="$tmp/runs" name
    local state="$home/.local/state/kestrin" count=20 i
    mkdir -p "$home" "$here" "$runs" "$state"
    for name in $(sprite_names "$data"); do
        ln -s "$tmp/old prefix/$name" "$state/$name"
    done
    ln -s "$tmp/old prefix/gone-spr.txt" "$state/gone-spr.txt"

    # Each pane waits for the others, then starts the launcher and records its status and
    # standard error, where a launch that lost a race would say so.
    cat >"$runs/run.sh" <<'EOF'
cd "$1" || exit 1
touch "$3/ready.$4"
while [ ! -e "$3/go" ]; do sleep 0.01; done
"$2" 2>"$3/err.$4"
echo $? >"$3/status.$4"
exec sleep 3600
EOF
    socket="kestrin-together-$$-$RANDOM"
    local pane=(env -u XDG_STATE_HOME HOME="$home" sh "$runs/run.sh" "$here" "$launcher" "$runs")
    tmux -L "$socket" -f /dev/null new-session -d -s together -x 80 -y 35 "${pane[@]}" 0
    for ((i = 1; i < count; i++)); do
        tmux -L "$socket" new-window -d -t together "${pane[@]}" "$i"
    done

    local tries ready
    for ((tries = 0; tries < 100; tries++)); do
        ready=$(find "$runs" -name 'ready.*' | wc -l)
        ((ready == count)) && break
        sleep 0.1
    done
    expect_eq "panes ready to start" "$count" "$ready"
    for ((i = 0; i < count; i++)); do
        expect_eq "size of pane $i" 80x35 \
            "$(tmux -L "$socket" display -p -t "together:$i" '#{pane_width}x#{pane_height}')"
    done
    touch "$runs/go"

    # The title picture's first and last rows where the title screen puts them (row 20,
    # column 20), and the score counter.
    local margin first last screen
    margin=$(printf '%20s' '')
    # tmux leaves out the blanks that end a row.
    first=$(sed -n 5p "$data/title-screen-spr.txt")
    first=${first%"${first##*[! ]}"}
    last=$(sed -n 14p "$data/title-screen-spr.txt")
    last=${last%"${last##*[! ]}"}
    title_shows() {
        screen=$(tmux -L "$socket" capture-pane -p -t "together:$1" 2>/dev/null || true)
        [[ $(sed -n 2p <<<"$screen") == *"Score 0"* &&
            $(sed -n 21p <<<"$screen") == "$margin$first"* &&
            $(sed -n 30p <<<"$screen") == "$margin$last"* ]]
    }
    local waiting=() left
    for ((i = 0; i < count; i++)); do
        waiting+=("$i")
    done
    for ((tries = 0; tries < 300 && ${#waiting[@]}; tries++)); do
        left=()
        for i in "${waiting[@]}"; do
            title_shows "$i" || left+=("$i")
        done
        waiting=("${left[@]}")
        sleep 0.1
    done
    for i in "${waiting[@]}"; do
        title_shows "$i" ||
            fail "launch $i shows no whole title screen; its screen was:"$'\n'"$screen"
    done
    for ((i = 0; i < count; i++)); do
        tmux -L "$socket" send-keys -t "together:$i" q
    done
    for ((i = 0; i < count; i++)); do
        for ((tries = 0; tries < 100; tries++)); do
            [[ -s $runs/status.$i ]] && break
            sleep 0.1
        done
        expect_eq "exit status of launch $i after q" 0 "$(cat "$runs/status.$i" 2>/dev/null)"
        # Where a launch that lost a race, or a game that missed a sprite, would say so.
        expect_eq "standard error of launch $i" "" "$(cat "$runs/err.$i" 2>/dev/null)"
    done

    for name in $(sprite_names "$data"); do
        expect_eq "link $name" "$data/$name" "$(readlink "$state/$name")"
    done
    [[ ! -L $state/gone-spr.txt ]] || fail "the stale link stayed"
    expect_eq "links made under other names and left" "" "$(leftovers "$state")"
    expect_eq "folder the players stood in" "" "$(ls -A "$here")"
}

# --scores lists what the game itself keeps of the table: valid lines only, sorted and cut to
# ten as a game sorts and cuts them, whatever order and damage the file holds.
scores_tests() {
    stage "$prefix" "$tmp/manifest.txt"
    local home="$tmp/home of player" here="$tmp/somewhere else"
    local state="$home/.local/state/kestrin" base=(HOME="$home")
    mkdir -p "$home" "$here"
    local none="No scores yet: finish a game and it will be kept here."

    run "$here" "${base[@]}" -- --scores
    expect_eq "status without a table" 0 "$status"
    expect_eq "output without a table" "$none" "$out"
    expect_eq "stderr without a table" "" "$err"
    [[ ! -e $home/.local ]] || fail "--scores created the state folder"

    mkdir -p "$state"
    # The table's lines, each with what a game makes of it: valid lines out of order and more
    # than ten of them, ties, the highest score an int holds, and lines a game drops.
    local lines=(
        "5 2026-03-01|kept, the ninth"
        "2147483648 2026-01-01|beyond an int"
        "-2147483649 2026-01-01|beyond an int"
        "300 2026-02-29|no such day"
        "300 2026-04-31|no such day"
        "300 2026-13-01|no such month"
        "300 2026-00-10|no such month"
        "300 26-01-01|short year"
        "+300 2026-01-01|sign"
        "0300 2026-01-01|leading zero"
        "-0 2026-01-01|negative zero"
        "300  2026-01-01|two blanks"
        "300 2026-01-01 |trailing blank"
        $'300 2026-01-01\r|carriage return'
        "300|no day"
        $'\001\377 damage|binary'
        "|empty line"
        "40 2026-05-02|kept"
        "2147483647 2026-01-01|kept, the first"
        "40 2026-05-01|kept, before the later tie"
        "90 2024-02-29|kept, a leap day"
        "7 2026-01-07|kept"
        "12 2026-01-12|kept"
        "3 2026-01-03|kept, the tenth"
        "0 2026-06-30|cut, the eleventh"
        "-4 2026-01-04|cut, the twelfth"
        "61 2026-12-22|kept"
        "61 2025-12-22|kept, before the later tie"
    ) line
    : >"$state/kestrin.scores"
    for line in "${lines[@]}"; do
        printf '%s\n' "${line%|*}" >>"$state/kestrin.scores"
    done
    # Cut off while being written.
    printf '999 2026-01-01' >>"$state/kestrin.scores"

    run "$here" "${base[@]}" -- --scores
    expect_eq "status with a table" 0 "$status"
    expect_eq "output with a table" "Best scores, kept in $state/kestrin.scores:
 1. 2147483647  2026-01-01
 2.      90  2024-02-29
 3.      61  2025-12-22
 4.      61  2026-12-22
 5.      40  2026-05-01
 6.      40  2026-05-02
 7.      12  2026-01-12
 8.       7  2026-01-07
 9.       5  2026-03-01
10.       3  2026-01-03" "$out"
    expect_eq "stderr with a table" "" "$err"

    printf '\001\377 damage\n999 2026-02-30\n42 2026-01-01' >"$state/kestrin.scores"
    run "$here" "${base[@]}" -- --scores
    expect_eq "status with a damaged table" 0 "$status"
    expect_eq "output with a damaged table" "$none" "$out"
    expect_eq "folder the player stood in" "" "$(ls -A "$here")"
    expect_eq "state folder after --scores" "kestrin.scores" "$(ls -A "$state")"
}

# A name from outside with every kind of control character in it, and how the launcher and
# the game show it: C0, DEL, C1 in UTF-8 and a stray C1 byte as '?', valid UTF-8 (with bytes of
# the C1 range inside it) and bytes that are no control as they are.
escapes_tests() {
    stage "$prefix" "$tmp/manifest.txt"
    local evil=$'x\e[31mRED\a\r\n\t\x7f\xc2\x9b\x9b[2J€Ā\xff end'
    local shown=$'x?[31mRED???????[2J€Ā\xff end'
    local here="$tmp/somewhere else" blocker="$tmp/blocker"
    mkdir -p "$here" "$tmp/$evil/kestrin"
    echo "a file" >"$blocker"
    printf '57 2026-12-22\n' >"$tmp/$evil/kestrin/kestrin.scores"
    # Status, the setting, the argument, and all the launch prints (stdout, then stderr).
    local cannot="kestrin: cannot create the state folder" table=kestrin.scores
    local cases=(
        "2|HOME=$tmp|$evil|kestrin: unknown argument '$shown' (try 'kestrin --help')"
        "1|XDG_STATE_HOME=$blocker/$evil||$cannot $blocker/$shown/kestrin"
        "1|HOME=$blocker/$evil||$cannot $blocker/$shown/.local/state/kestrin"
        "0|XDG_STATE_HOME=$tmp/$evil|--scores|Best scores, kept in $tmp/$shown/kestrin/$table:
 1.      57  2026-12-22"
    ) entry want setting argument printed
    for entry in "${cases[@]}"; do
        want=${entry%%|*} entry=${entry#*|}
        setting=${entry%%|*} entry=${entry#*|}
        argument=${entry%%|*} printed=${entry#*|}
        run "$here" "$setting" -- ${argument:+"$argument"}
        expect_eq "status with [$setting] [$argument]" "$want" "$status"
        expect_eq "output with [$setting] [$argument]" "$printed" "$out$err"
        # Whatever the wording: no byte 0x00 to 0x1f but the line ends, no 0x7f, and no C1,
        # neither in UTF-8 nor as a byte outside a UTF-8 sequence.
        cat "$tmp/out" "$tmp/err" | LC_ALL=C perl -0777 -ne '
            exit 1 if /\xc2[\x80-\x9f]/;
            s/[\xc2-\xdf][\x80-\xbf]|[\xe0-\xef][\x80-\xbf]{2}|[\xf0-\xf4][\x80-\xbf]{3}//g;
            exit 1 if /[\x00-\x09\x0b-\x1f\x7f-\x9f]/' ||
            fail "a control character reached the output with [$setting] [$argument]"
    done
}

case $mode in
launcher) launcher_tests ;;
manual) manual_tests ;;
play) play_tests ;;
together) together_tests ;;
scores) scores_tests ;;
escapes) escapes_tests ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
finish
