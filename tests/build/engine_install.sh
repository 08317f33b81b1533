#!/usr/bin/env bash
# A game writer's machine: the engine component installed into a prefix of its own, which is
# then moved; the example game copied out of the tree and built against the moved prefix, once
# through CMake's find_package and once through pkg-config alone; both builds played in tmux,
# the first quit with 'q' and with Ctrl-C.
#
# engine_install.sh CMAKE BUILD_DIR SOURCE_DIR CXX [CXXFLAGS]
#   CXX and CXXFLAGS are the tree's compiler and the flags its engine needs at link time (the
#   sanitizers of a sanitizer build).
set -uo pipefail

cmake=$1
build_dir=$2
source_dir=$3
cxx=$4
cxxflags=${5:-}
example=$source_dir/examples/letterfall

# A blank in every path, so that an unquoted path anywhere breaks the build.
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin engine.XXXXXX")
trap 'rm -rf "$work"' EXIT

die() {
    echo "FAIL: $*" >&2
    exit 1
}

# quietly LOG COMMAND...: runs the command with its output in LOG, shown only if it fails.
quietly() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; die "failed: $*"; }
}

command -v pkg-config >/dev/null || die "pkg-config is not installed"

files_below() {
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

prefix="$work/pre fix"
quietly "$work/install.log" "$cmake" --install "$build_dir" --component engine --prefix "$prefix"
headers=$(cd "$source_dir/engine" && printf 'include/kestrin/%s\n' *.h)
expected=$(printf '%s\n' "$headers" lib/libkestrin-engine.a lib/libkestrin-files.a \
    lib/cmake/KestrinEngine/KestrinEngineConfig.cmake \
    lib/cmake/KestrinEngine/KestrinEngineConfigVersion.cmake \
    lib/cmake/KestrinEngine/KestrinEngineTargets.cmake lib/pkgconfig/kestrin-engine.pc \
    share/doc/kestrin-engine/LICENSE | LC_ALL=C sort)
installed=$(files_below "$prefix" | grep -vx 'lib/cmake/KestrinEngine/KestrinEngineTargets-.*\.cmake')
[[ $installed == "$expected" ]] ||
    die "the engine component installed"$'\n'"$installed"$'\n'"expected"$'\n'"$expected"
cmp -s "$source_dir/LICENSE" "$prefix/share/doc/kestrin-engine/LICENSE" ||
    die "the installed LICENSE is not the tree's"
if grep -rlE '^#include.*(curses|"engine/)' "$prefix/include"; then
    die "an installed header includes curses or a path of the tree"
fi

# A plain install, the one make install and the game's package make, leaves the engine out.
quietly "$work/plain.log" "$cmake" -DCMAKE_INSTALL_PREFIX="$work/plain" \
    -P "$build_dir/engine/cmake_install.cmake"
[[ ! -e $work/plain ]] || die "a plain install installed"$'\n'"$(files_below "$work/plain")"

# Nothing installed as text may name the prefix it was installed into, nor the tree it came from.
moved="$work/moved pre fix"
mv "$prefix" "$moved"
if grep -rlIF -e "$prefix" -e "$source_dir/" -e "$build_dir/" "$moved"; then
    die "installed files hold absolute paths"
fi

game="$work/my game"
cp -R "$example" "$game"
rm -f "$game/kestrin.log"
quietly "$work/configure.log" "$cmake" -S "$game" -B "$game/build" -DCMAKE_PREFIX_PATH="$moved" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$cxxflags"
found=$(sed -n 's/^KestrinEngine_DIR:PATH=//p' "$game/build/CMakeCache.txt")
[[ $found == "$moved/lib/cmake/KestrinEngine" ]] || die "find_package found the engine at [$found]"
quietly "$work/build.log" "$cmake" --build "$game/build"
if grep -rlIF "$source_dir/" "$game/build"; then
    die "the example's build refers to the source tree"
fi

flags=$(PKG_CONFIG_PATH="$moved/lib/pkgconfig" pkg-config --cflags --libs kestrin-engine) ||
    die "pkg-config does not know kestrin-engine"
# pkg-config escapes the blanks in its paths for a shell to read.
eval "set -- $flags"
# shellcheck disable=SC2086 # the flags are words
quietly "$work/pkg-config.log" "$cxx" $cxxflags -o "$game/letterfall-pc" "$game/letterfall.cpp" "$@"
# clang 14 defaults to C++14, older than the headers: the .pc file's flags alone must do.
if command -v clang++ >/dev/null; then
    quietly "$work/clang.log" clang++ -fsyntax-only "$game/letterfall.cpp" "$@"
fi

mkdir "$work/sprites"
cp "$game"/*-spr.txt "$work/sprites/"
source "$source_dir/tests/e2e/lib.sh" "$game/build/letterfall" "$work/sprites"
trap 'cleanup; rm -rf "$work"' EXIT
SPRITE_COUNT=2
PADDLE_ROW=22

# The first screen of the CMake build, the paddle under the arrow keys, and 'q'.
new_run
start_game 80 24 xterm-256color
wait_ready
wait_until 5 shows_centred 1 13 " Caught 0 " || fail "no ' Caught 0 ' counter at the top left"
shows_centred 1 66 " Missed 0 " || fail "no ' Missed 0 ' counter at the top right"
shows_at "$PADDLE_ROW" 36 "[=====]" || fail "the paddle is not in the middle of row $PADDLE_ROW"
# A second has 30 passes; the first screen may be one of the second's last.
time_shows() { shows_centred 1 40 " Time $1 "; }
time_shows 30 || time_shows 29 || fail "the count-down does not start at 30"
wait_until 3 time_shows 28 || fail "the count-down does not count"
keys Left
wait_until 2 shows_at "$PADDLE_ROW" 34 "[=====]" || fail "the paddle did not move left"
keys q
expect_status 0 5
expect_startup_log exact
expect_shutdown_log
expect_terminal_restored
wait_until 2 eval 'screen | grep -qE "^Letterfall: caught [0-9]+, missed [0-9]+$"' ||
    fail "no result line after the game"
note "quit after $(game_time_ms) ms"

# Ctrl-C's signal at the first screen (sent to the game alone: the pane's shell, which records
# the status, would take the terminal's too): the round ends in order, the result is printed,
# and then the game ends by the signal, as its shell sees it.
new_run
start_game 80 24 xterm-256color
wait_ready
wait_until 5 shows_centred 1 13 " Caught 0 " || fail "no first screen"
pid=$(game_pid) || fail "no game process under the pane's shell"
kill -s INT "$pid"
expect_status 130 5
expect_shutdown_log
expect_terminal_restored
wait_until 2 eval 'screen | grep -qE "^Letterfall: caught 0, missed 0$"' ||
    fail "no result line after Ctrl-C"

# The pkg-config build, left alone: the count-down ends it.
BIN="$game/letterfall-pc"
new_run
start_game 80 24 xterm-256color
wait_ready
expect_status 0 60
expect_shutdown_log
expect_terminal_restored
elapsed=$(game_time_ms)
((elapsed >= 29000)) || fail "the round ended after $elapsed ms, before its 30 seconds"
note "the count-down ended the round after $elapsed ms"
