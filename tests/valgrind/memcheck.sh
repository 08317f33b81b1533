#!/usr/bin/env bash
# Every test of the given GoogleTest executables under memcheck, each in a process of its own as
# ctest runs them:  tests/valgrind/memcheck.sh [options] <test executable>...
#   -j N            tests at once (the number of processors)
#   -f REGEX        only the tests whose full name (Suite.Test) matches
#   -x REGEX        leave out the tests whose full name matches
#   -w FOLDER       where the logs go (a scratch folder, kept when something fails)
# A test fails on an invalid read or write, a use of an undefined value, a bad free, a block
# definitely lost, or its own failure. Blocks still reachable at exit are the managers' and the
# world's by design, and "possibly lost" ones are the test terminal's thread; neither counts.
# Death tests run their statement in a fresh process of the executable (gtest's "threadsafe"
# style), which memcheck follows: a plain fork would leave the test terminal's thread behind
# and report its state as lost.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
only="" leave_out="" work=""
while getopts "j:f:x:w:" option; do
    case $option in
    j) jobs=$OPTARG ;;
    f) only=$OPTARG ;;
    x) leave_out=$OPTARG ;;
    w) work=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if (($# == 0)); then
    echo "usage: $0 [-j N] [-f REGEX] [-x REGEX] [-w FOLDER] <test executable>..." >&2
    exit 2
fi
command -v valgrind >/dev/null || { echo "$0: valgrind is not installed" >&2; exit 2; }
[ -n "$work" ] || work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-memcheck.XXXXXX")
mkdir -p "$work" || exit 2

# "executable<TAB>Suite.Test" for every test, as --gtest_list_tests names them.
list=$work/tests
: >"$list"
for executable in "$@"; do
    [ -x "$executable" ] || { echo "$0: no test executable at $executable" >&2; exit 2; }
    executable=$(realpath "$executable")
    "$executable" --gtest_list_tests | awk -v exe="$executable" '
        /^[^ ]/ { suite = $1; next }
        /^  / { print exe "\t" suite $1 }' >>"$list" || exit 2
done
if [ -n "$only" ]; then
    grep -E -- $'\t'"($only)\$" "$list" >"$list.kept"
    mv "$list.kept" "$list"
fi
if [ -n "$leave_out" ]; then
    grep -v -E -- $'\t'"($leave_out)\$" "$list" >"$list.kept"
    mv "$list.kept" "$list"
fi
total=$(wc -l <"$list")
((total > 0)) || { echo "$0: no tests to run" >&2; exit 2; }

# A world full to its cap refuses objects that nobody then owns: the engine accepts that leak,
# so these tests are held to everything but their definite leaks.
LEAKS_BY_DESIGN='FullWorld\..*'

export KESTRIN_MEMCHECK_WORK=$work KESTRIN_MEMCHECK_SUPPRESSIONS=$here/suppressions.supp
export KESTRIN_MEMCHECK_LEAKS_BY_DESIGN=$LEAKS_BY_DESIGN
# One test: its output and memcheck's report in the log folder; prints "ok" or "FAIL" with the
# name and the seconds it took.
one() {
    local executable=$1 name=$2 log started status leaks=definite
    # A parameterised test's name holds a slash, which a file name cannot.
    log=$KESTRIN_MEMCHECK_WORK/$(basename "$executable").${name//\//_}
    [[ $name =~ ^($KESTRIN_MEMCHECK_LEAKS_BY_DESIGN)$ ]] && leaks=none
    started=$(date +%s%N)
    valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite --errors-for-leak-kinds=$leaks --trace-children=yes \
        --suppressions="$KESTRIN_MEMCHECK_SUPPRESSIONS" --num-callers=30 \
        --log-file="$log.memcheck.%p" "$executable" --gtest_filter="$name" \
        --gtest_death_test_style=threadsafe >"$log.out" 2>&1
    status=$?
    local took=$((($(date +%s%N) - started) / 10000000))
    local seconds
    seconds=$(printf '%d.%02d' $((took / 100)) $((took % 100)))
    case $status in
    0) echo "ok    $name ($seconds s)" ;;
    99) echo "FAIL  $name: memcheck found errors ($seconds s), see $log.memcheck.*" ;;
    *) echo "FAIL  $name: the test failed under memcheck, status $status ($seconds s), see $log.out" ;;
    esac
}
export -f one

echo "memcheck: $total tests, $jobs at a time, logs in $work"
results=$work/results
tr '\t' '\n' <"$list" | xargs -d '\n' -n 2 -P "$jobs" bash -c 'one "$1" "$2"' _ | tee "$results"
failed=$(grep -c '^FAIL' "$results")
if ((failed > 0)); then
    echo "memcheck: $failed of $total tests failed:"
    grep '^FAIL' "$results"
    # The first errors of each failing test, for the reader of a CI log.
    for log in $(grep '^FAIL.*memcheck found' "$results" | sed 's/.*see //'); do
        echo "--- $log"
        cat $log | grep -v '^==[0-9]*== *$' | grep -v 'testing::' | head -n 80
    done
    exit 1
fi
echo "memcheck: all $total tests passed with no memory errors and nothing definitely lost"
rm -rf "$work"
