#!/usr/bin/env bash
# A game writer's Debian machine: the engine's -dev package installed with apt-get, the example
# game copied out of the tree and built against it with CMake's find_package and with
# pkg-config, neither told where the engine is; both builds played in tmux to their first
# screen and quit; the package removed again, leaving none of its files.
#
# It installs and removes a package, so it runs only where CI=true and as root (as CI does);
# a package of that name already installed is left alone and the test fails.
#
# dev_install.sh DEB SOURCE_DIR
set -uo pipefail

if (($# != 2)); then
    echo "usage: $0 DEB SOURCE_DIR" >&2
    exit 2
fi
deb=$(realpath "$1")
source_dir=$(realpath "$2")
package=libkestrin-engine-dev

if [[ ${CI:-} != true ]]; then
    echo "SKIP: installs $package on this machine; runs only when CI=true"
    exit 77
fi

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

((EUID == 0)) || die "installing a package needs root"
for tool in apt-get dpkg-architecture pkg-config tmux; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done
if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    die "$package is installed already; this test would remove it"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin dev.XXXXXX")
installed=0
remove_package() {
    if ((installed)); then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null 2>&1
        installed=0
    fi
}
trap 'remove_package; rm -rf "$work"' EXIT

# apt-get takes a package file for a path only with a slash in it.
installed=1
(cd "${deb%/*}" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./${deb##*/}") \
    >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; die "apt-get install failed"; }
mapfile -t files < <(dpkg -L "$package" | while IFS= read -r path; do
    [[ -d $path ]] || echo "$path"
done)
((${#files[@]} > 0)) || die "dpkg lists no files of $package"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
game="$work/my game"
cp -R "$source_dir/examples/letterfall" "$game"
rm -rf "$game/build" "$game/kestrin.log"

# Neither build is told where the engine is: the distribution's own search paths find it.
quietly "$work/configure.log" env -u CMAKE_PREFIX_PATH cmake -S "$game" -B "$game/build"
found=$(sed -n 's/^KestrinEngine_DIR:PATH=//p' "$game/build/CMakeCache.txt")
[[ $found == "/usr/lib/$multiarch/cmake/KestrinEngine" ]] ||
    die "find_package found the engine at [$found]"
quietly "$work/build.log" cmake --build "$game/build"

flags=$(env -u PKG_CONFIG_PATH pkg-config --cflags --libs kestrin-engine) ||
    die "pkg-config does not know kestrin-engine"
# clang 14 defaults to C++14, older than the headers: the .pc file's flags alone must do.
cxx=c++
command -v clang++ >/dev/null && cxx=clang++
# shellcheck disable=SC2086 # the flags are words
quietly "$work/pkg-config.log" "$cxx" -o "$game/letterfall-pc" "$game/letterfall.cpp" $flags

mkdir "$work/sprites"
cp "$game"/*-spr.txt "$work/sprites/"
source "$source_dir/tests/e2e/lib.sh" "$game/build/letterfall" "$work/sprites"
trap 'cleanup; remove_package; rm -rf "$work"' EXIT
SPRITE_COUNT=2

# play BINARY: the first screen, then 'q'.
play() {
    BIN=$1
    new_run
    start_game 80 24 xterm-256color
    wait_ready
    wait_until 5 shows_centred 1 13 " Caught 0 " || fail "$BIN: no ' Caught 0 ' counter"
    keys q
    expect_status 0 5
    expect_shutdown_log
    expect_terminal_restored
    note "${BIN##*/} quit after $(game_time_ms) ms"
}
play "$game/build/letterfall"
play "$game/letterfall-pc"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; fail "apt-get remove failed"; }
installed=0
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
[[ -z $status || $status == not-installed ]] || fail "$package is still $status after removal"
left=()
for path in "${files[@]}" /usr/include/kestrin "/usr/lib/$multiarch/cmake/KestrinEngine" \
    "/usr/share/doc/$package"; do
    [[ -e $path ]] && left+=("$path")
done
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
note "installed, built twice, played and removed: $package"
