#!/usr/bin/env bash
# A player's machine, with neither test library: `make game` (the build part of `make play`)
# builds the game and no test or benchmark program, while `make` and `make test` stop at once
# with one line that names what to install.
#
# play_only.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-play-only.XXXXXX")
trap 'rm -rf "$work"' EXIT
build=$work/build

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run_make [TARGET]: the source tree's Makefile on a build folder of its own, leaving status,
# out and err.
run_make() {
    status=0
    env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -C "$source_dir" --no-print-directory \
        BUILD="$build" JOBS=4 CMAKE_FLAGS="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

source "$(dirname "$0")/built.sh"

run_make game
if ((status != 0)); then
    fail "make game failed with status $status:"$'\n'"$err"
fi
expected=$GAME_BUILT
[[ $(built "$build") == "$expected" ]] ||
    fail "make game built"$'\n'"$(built "$build")"$'\n'"expected"$'\n'"$expected"

for target in all test; do
    run_make "$target"
    ((status != 0)) || fail "make $target succeeded without the test libraries"
    mapfile -t lines < <(grep '^kestrin: ' "$work/err")
    if ((${#lines[@]} != 1)); then
        fail "make $target printed ${#lines[@]} lines of its own, not one:"$'\n'"$err"
    elif [[ ${lines[0]} != *"apt-get install libgtest-dev"* ]]; then
        fail "make $target does not name libgtest-dev: ${lines[0]}"
    fi
    [[ $out != *Building* ]] || fail "make $target built before it stopped:"$'\n'"$out"
    [[ $(built "$build") == "$expected" ]] || fail "make $target built"$'\n'"$(built "$build")"
done

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
