#!/usr/bin/env bash
# Builds the Debian package from this build, checks what it holds, unpacks it into a folder
# whose path holds a blank, and plays the unpacked launcher in tmux from a folder that has
# nothing to do with the game.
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

if ! command -v dpkg-deb >/dev/null; then
    echo "SKIP: dpkg-deb is missing"
    exit 77
fi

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

# --- The package ----------------------------------------------------------------------------

# The package is built from the binaries this build tested; the make that runs the suite is
# not the make CPack calls.
if ! env -u MAKEFLAGS -u MAKELEVEL -u DESTDIR "$cpack" --config "$config" -G DEB \
    -B "$tmp/package" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
name=kestrin_${version}_$(dpkg --print-architecture).deb
deb=$tmp/package/$name
expect_eq "packages built" "$name" "$(cd "$tmp/package" && ls -- *.deb)"
if [[ ! -f $deb ]]; then
    echo "FAIL: no package $name" >&2
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "Package" kestrin "$(field Package)"
expect_eq "Version" "$version" "$(field Version)"
expect_eq "Architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
expect_eq "Section" games "$(field Section)"
expect_eq "Maintainer" "The Kestrin authors <kestrin@example.org>" "$(field Maintainer)"
# Worked out from the binary: the curses library and the C library are among them.
depends=$(field Depends)
[[ $depends == *libncursesw6* && $depends == *libc6* ]] || check_failed "Depends: [$depends]"
description=$(field Description)
summary=${description%%$'\n'*}
long=${description#*$'\n'}
[[ -n $summary && $long != "$description" ]] || check_failed "no long description: [$description]"
[[ $long != *"$summary"* ]] || check_failed "the long description repeats the summary"
too_long=$(awk 'length > 80' <<<"$long")
expect_eq "description lines over 80 columns" "" "$too_long"

# Every file with its mode and owner; the folders are all root's and open to everyone.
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
expect_eq "files in the package" "$expected" \
    "$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" | LC_ALL=C sort)"
expect_eq "folders not root's or not 755" "" \
    "$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$listing")"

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

if ((failures)); then
    echo "$failures check(s) of the package failed" >&2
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
