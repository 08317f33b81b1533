#!/usr/bin/env bash
# Broken sprite files: the game still starts, plays and ends with status 0, the log names the
# faults, and after the game one line on standard error tells the player how many files could
# not be loaded, from where, and what to do. Argument, the case: missing-some, missing-all, empty, binary, truncated or
# huge-headers.
source "$(dirname "$0")/lib.sh"

case_name=${1:?case}
new_run
cd "$GAME_DIR" || fail "no scratch folder"
files=(*-spr.txt)
opening_errors=0
# How many files cannot be loaded, where each case fixes it.
unloaded=
case $case_name in
missing-some)
    rm title-screen-spr.txt player-up-spr.txt zombie-left-spr.txt barrier-spr.txt
    opening_errors=4
    unloaded=4
    ;;
missing-all)
    rm -- "${files[@]}"
    opening_errors=${#files[@]}
    unloaded=${#files[@]}
    ;;
empty)
    unloaded=${#files[@]}
    for f in "${files[@]}"; do : >"$f"; done
    ;;
binary)
    unloaded=${#files[@]}
    # Every byte value twice over, NUL and line feeds included.
    bytes=$(printf '\\0%03o' $(seq 0 255) $(seq 0 255))
    for f in "${files[@]}"; do printf '%b' "$bytes" >"$f"; done
    ;;
truncated)
    # Each file cut at another point, from inside the first header line to the last frame.
    i=0
    for f in "${files[@]}"; do
        i=$((i + 1))
        size=$(stat -c %s "$f")
        truncate -s $((size * i / (${#files[@]} + 1))) "$f"
    done
    ;;
huge-headers)
    headers=('s/^frames .*/frames 2147483647/' 's/^frames .*/frames 99999999999999999999/'
             's/^frames .*/frames -1/' 's/^width .*/width 2147483647/' 's/^width .*/width -5/'
             's/^width .*/width 0/' 's/^height .*/height 2147483647/' 's/^height .*/height -3/'
             's/^height .*/height 0/' 's/^width .*/width 99999999999999999999/')
    i=0
    for f in "${files[@]}"; do
        sed -i "${headers[i % ${#headers[@]}]}" "$f"
        i=$((i + 1))
    done
    ;;
*) fail "unknown case $case_name" ;;
esac
cd - >/dev/null || exit 1

start_game 80 24 xterm-256color "2>'$RUN/errors'"
wait_ready
keys p
play_some_keys
ended || keys q
expect_status 0 15
expect_startup_log in-order
expect_shutdown_log
expect_terminal_restored

found=$(grep -c "ResourceManager::loadSprite() Error opening file" "$(LOG)")
((found == opening_errors)) || fail "$found 'Error opening file' lines, expected $opening_errors"
if [ "$case_name" = empty ]; then
    # The first line of an empty file reads as an empty line, which lacks the "frames" tag.
    found=$(grep -cF "readLineInt() Error line does not match tag line '0'" "$(LOG)")
    ((found == ${#files[@]})) || fail "$found empty files reported, expected ${#files[@]}"
fi
grep -q "ResourceManager::.*Error" "$(LOG)" || fail "no fault of the sprite files in the log"
told=$(cat "$RUN/errors")
advice="sprite files could not be loaded from $GAME_DIR; run the game in the folder that holds \
them (make play does), or through the installed kestrin command"
[[ $told =~ ^kestrin:\ ([0-9]+)\ of\ ${#files[@]}\ (.*)$ ]] && [ "${BASH_REMATCH[2]}" = "$advice" ] ||
    fail "standard error was not the line on the sprites: '$told'"
count=${BASH_REMATCH[1]}
if [ -n "$unloaded" ]; then
    ((count == unloaded)) || fail "$count files reported as not loaded, expected $unloaded"
else
    ((count > 0)) || fail "no file reported as not loaded"
fi
note "$case_name: $(game_time_ms) ms; the log's complaints:"
log_messages | grep -E 'Error|Warning|not found|null' | sort | uniq -c | sort -rn | head -20
exit 0
