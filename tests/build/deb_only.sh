#!/usr/bin/env bash
# A fresh build folder, configured with the tests and the example: `make deb` builds what the
# packages hold, the game and the engine library, with the build's progress shown, and no test,
# benchmark or example program; then it writes both packages.
#
# deb_only.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
for tool in dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing, and CPack needs it"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-deb-only.XXXXXX")
trap 'rm -rf "$work"' EXIT
build=$work/build
source "$(dirname "$0")/built.sh"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

status=0
env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS -u DESTDIR make -C "$source_dir" --no-print-directory \
    BUILD="$build" JOBS=4 deb >"$work/out" 2>"$work/err" || status=$?
if ((status != 0)); then
    cat "$work/out" "$work/err" >&2
    echo "FAIL: make deb failed with status $status" >&2
    exit 1
fi

# The test programs were there to be built: the folder was configured with them.
cmake --build "$build" --target help | grep -w engine_tests >/dev/null ||
    fail "the build was configured without the tests, so the check below proves nothing"
[[ $(built "$build") == "$GAME_BUILT" ]] ||
    fail "make deb built"$'\n'"$(built "$build")"$'\n'"expected"$'\n'"$GAME_BUILT"
grep -q '^\[100%\] Built target kestrin_packed$' "$work/out" ||
    fail "make deb showed no progress of the build:"$'\n'"$(cat "$work/out")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
for name in "kestrin_${version}_$arch.deb" "libkestrin-engine-dev_${version}_$arch.deb"; do
    [[ -f $build/$name ]] || fail "make deb did not write $name"
done

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
