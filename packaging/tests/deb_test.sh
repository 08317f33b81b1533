#!/usr/bin/env bash
# Builds the Debian packages from this build, the game's and the engine's -dev package, checks
# what they hold, unpacks the game's into a folder whose path holds a blank, and plays the
# unpacked launcher in tmux from a folder that has nothing to do with the game.
#
# deb_test.sh CPACK CPACK_CONFIG SOURCE_DIR VERSION
set -u

if (($# != 4)); then
    echo "usage: $0 CPACK CPACK_CONFIG SOURCE_DIR VERSION" >&2
    exit 2
fi
cpack=$1
config=$2
source_dir=$3
version=$4

for tool in dpkg-deb dpkg-architecture; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing"
        exit 77
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrin deb.XXXXXX")
tmp=$(cd "$tmp" && pwd -P)
trap 'rm -rf "$tmp"' EXIT

failures=0
check_failed() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() {
    if [[ $2 != "$3" ]]; then
        check_failed "$1: expected [$2], got [$3]"
    fi
}

# --- The game's package ---------------------------------------------------------------------

# The package is built from the binaries this build tested; the make that runs the suite is
# not the make CPack calls.
if ! env -u MAKEFLAGS -u MAKELEVEL -u DESTDIR "$cpack" --config "$config" -G DEB \
    -B "$tmp/package" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
name=kestrin_${version}_$arch.deb
dev_name=libkestrin-engine-dev_${version}_$arch.deb
deb=$tmp/package/$name
dev_deb=$tmp/package/$dev_name
expect_eq "packages built" "$name"$'\n'"$dev_name" "$(cd "$tmp/package" && LC_ALL=C ls -- *.deb)"
for file in "$deb" "$dev_deb"; do
    if [[ ! -f $file ]]; then
        echo "FAIL: no package ${file##*/}" >&2
        exit 1
    fi
done

field() { dpkg-deb -f "$1" "$2"; }

# check_fields DEB PACKAGE SECTION: the control fields both packages share.
check_fields() {
    local deb=$1 description summary long
    expect_eq "Package" "$2" "$(field "$deb" Package)"
    expect_eq "Version of $2" "$version" "$(field "$deb" Version)"
    expect_eq "Architecture of $2" "$arch" "$(field "$deb" Architecture)"
    expect_eq "Section of $2" "$3" "$(field "$deb" Section)"
    expect_eq "Maintainer of $2" "The Kestrin authors <kestrin@example.org>" \
        "$(field "$deb" Maintainer)"
    description=$(field "$deb" Description)
    summary=${description%%$'\n'*}
    long=${description#*$'\n'}
    [[ -n $summary && $long != "$description" ]] ||
        check_failed "$2 has no long description: [$description]"
    [[ $long != *"$summary"* ]] || check_failed "the long description of $2 repeats the summary"
    expect_eq "description lines of $2 over 80 columns" "" "$(awk 'length > 80' <<<"$long")"
}

# check_listing WHAT EXPECTED LISTING: every file with its mode and owner as expected; the
# folders are all root's and open to everyone.
check_listing() {
    expect_eq "files in $1" "$2" \
        "$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$3" | LC_ALL=C sort)"
    expect_eq "folders in $1 not root's or not 755" "" \
        "$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$3")"
}

check_fields "$deb" kestrin games
# Worked out from the binary: the curses library and the C library are among them.
depends=$(field "$deb" Depends)
[[ $depends == *libncursesw6* && $depends == *libc6* ]] || check_failed "Depends: [$depends]"

listing=$(dpkg-deb -c "$deb")
sprites=$(cd "$source_dir/data" && LC_ALL=C ls -- *.txt)
expected=$(
    {
        echo "-rwxr-xr-x root/root ./usr/games/kestrin"
        echo "-rwxr-xr-x root/root ./usr/libexec/kestrin/kestrin"
        echo "-rw-r--r-- root/root ./usr/share/doc/kestrin/changelog.gz"
        echo "-rw-r--r-- root/root ./usr/share/doc/kestrin/copyright"
        echo "-rw-r--r-- root/root ./usr/share/man/man6/kestrin.6.gz"
        while IFS= read -r sprite; do
            echo "-rw-r--r-- root/root ./usr/share/games/kestrin/$sprite"
        done <<<"$sprites"
    } | LC_ALL=C sort
)
check_listing "the game's package" "$expected" "$listing"

unpacked="$tmp/un packed"
mkdir "$unpacked"
dpkg-deb -x "$deb" "$unpacked" || check_failed "dpkg-deb -x failed"
doc=$unpacked/usr/share/doc/kestrin

[[ $(file -b "$unpacked/usr/libexec/kestrin/kestrin") == *", stripped"* ]] ||
    check_failed "the game program is not stripped"
# Made by gzip -9n exactly when compressing the content again gives the same bytes.
for file in "$unpacked/usr/share/man/man6/kestrin.6.gz" "$doc/changelog.gz"; do
    zcat -- "$file" | gzip -9n | cmp -s - "$file" || check_failed "${file##*/} is not gzip -9n"
done
changelog=$(zcat -- "$doc/changelog.gz")
[[ $changelog == "kestrin ($version) "* ]] ||
    check_failed "the changelog starts [${changelog%%$'\n'*}], not with version $version"
[[ $changelog == *$'\n'" -- The Kestrin authors <kestrin@example.org>  "* ]] ||
    check_failed "the changelog has no entry by the maintainer"
manual=$(zcat -- "$unpacked/usr/share/man/man6/kestrin.6.gz")
for path in /usr/share/games/kestrin /usr/libexec/kestrin/kestrin; do
    grep -qxF ".I $path" <<<"$manual" || check_failed "the manual does not name $path"
done

copyright=$doc/copyright
expect_eq "copyright format" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$(head -n 1 "$copyright")"
grep -qxF "Copyright: 2026 The Kestrin authors" "$copyright" ||
    check_failed "the copyright file does not name the authors"
# The license paragraph, unfolded, is the terms of LICENSE.
expect_eq "license terms" "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")" \
    "$(awk '/^License: Expat$/ { terms = 1; next } terms && /^ / { sub(/^ /, ""); print }' \
        "$copyright" | sed 's/^\.$//')"

# --- The engine's -dev package --------------------------------------------------------------

check_fields "$dev_deb" libkestrin-engine-dev libdevel
# A game built on the engine compiles against curses and links it; nothing else is needed.
expect_eq "Depends of the -dev package" libncurses-dev "$(field "$dev_deb" Depends)"
expect_eq "Source of the -dev package" kestrin "$(field "$dev_deb" Source)"

# The library folder is the one Debian's compilers, CMake and pkg-config search.
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dev_listing=$(dpkg-deb -c "$dev_deb")
# CMake names one more targets file after the build's configuration.
config_targets=$(awk '{ print $6 }' <<<"$dev_listing" |
    grep -x "\./$libdir/cmake/KestrinEngine/KestrinEngineTargets-[a-z]*\.cmake")
[[ -n $config_targets ]] || check_failed "no KestrinEngineTargets-<configuration>.cmake"
expected=$(
    {
        for header in "$source_dir"/engine/*.h; do
            echo "-rw-r--r-- root/root ./usr/include/kestrin/${header##*/}"
        done
        for file in libkestrin-engine.a libkestrin-files.a pkgconfig/kestrin-engine.pc \
            cmake/KestrinEngine/KestrinEngineConfig.cmake \
            cmake/KestrinEngine/KestrinEngineConfigVersion.cmake \
            cmake/KestrinEngine/KestrinEngineTargets.cmake; do
            echo "-rw-r--r-- root/root ./$libdir/$file"
        done
        echo "-rw-r--r-- root/root $config_targets"
        echo "-rw-r--r-- root/root ./usr/share/doc/libkestrin-engine-dev/changelog.gz"
        echo "-rw-r--r-- root/root ./usr/share/doc/libkestrin-engine-dev/copyright"
    } | LC_ALL=C sort
)
check_listing "the -dev package" "$expected" "$dev_listing"

dev_unpacked="$tmp/dev un packed"
mkdir "$dev_unpacked"
dpkg-deb -x "$dev_deb" "$dev_unpacked" || check_failed "dpkg-deb -x of the -dev package failed"
# Both packages come from one source: the same notice, the same history.
for file in copyright changelog.gz; do
    cmp -s "$doc/$file" "$dev_unpacked/usr/share/doc/libkestrin-engine-dev/$file" ||
        check_failed "the -dev package's $file is not the game's"
done
for header in "$source_dir"/engine/*.h; do
    cmp -s "$header" "$dev_unpacked/usr/include/kestrin/${header##*/}" ||
        check_failed "the packaged ${header##*/} is not the tree's"
done
pc=$dev_unpacked/$libdir/pkgconfig/kestrin-engine.pc
pc_variable() { PKG_CONFIG_PATH=${pc%/*} pkg-config --variable="$1" kestrin-engine; }
if command -v pkg-config >/dev/null; then
    expect_eq "the .pc file's libdir" "/$libdir" "$(pc_variable libdir)"
    expect_eq "the .pc file's includedir" /usr/include "$(pc_variable includedir)"
    # Compilers that default to an older standard get the headers' own.
    [[ " $(PKG_CONFIG_PATH=${pc%/*} pkg-config --cflags kestrin-engine) " == *" -std=c++17 "* ]] ||
        check_failed "the .pc file's Cflags do not ask for C++17"
fi

if ((failures)); then
    echo "$failures check(s) of the packages failed" >&2
    exit 1
fi

# --- The unpacked package, played ------------------------------------------------------------

source "$source_dir/tests/e2e/lib.sh" "$unpacked/usr/games/kestrin" \
    "$unpacked/usr/share/games/kestrin"
trap 'cleanup; ((FAILED)) && echo "package kept in $tmp" >&2 || rm -rf "$tmp"' EXIT

files_before=$(cd "$unpacked" && find . | LC_ALL=C sort)
export HOME="$tmp/home" XDG_STATE_HOME="$tmp/state home"
mkdir -p "$HOME"

new_run
# The player stands in an empty folder of no concern to the game.
rm -f "$GAME_DIR"/*.txt
here=$GAME_DIR
start_game 80 24 xterm-256color
# The launcher runs the game in the state folder, where its log is.
GAME_DIR=$XDG_STATE_HOME/kestrin
wait_ready
wait_until 5 on_title || fail "no title screen"
keys q
expect_status 0 5
expect_startup_log exact
expect_shutdown_log
expect_terminal_restored

[ -z "$(ls -A "$here")" ] || fail "files in the folder the player stood in: $(ls -A "$here")"
[ -z "$(ls -A "$HOME")" ] || fail "files in HOME: $(ls -A "$HOME")"
link=$(readlink "$GAME_DIR/title-screen-spr.txt")
[ "$link" = "$unpacked/usr/share/games/kestrin/title-screen-spr.txt" ] ||
    fail "the state folder's sprite links to $link, not into the unpacked package"
[ "$(cd "$unpacked" && find . | LC_ALL=C sort)" = "$files_before" ] ||
    fail "the game changed the unpacked package"
note "the unpacked package played and ended after 'q' in $(game_time_ms) ms of play time"
