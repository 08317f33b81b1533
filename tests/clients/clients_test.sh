#!/usr/bin/env bash
# The real clients of a terminal recording, on a recording made by hand: colours, cursor moves,
# a newline without a carriage return and a character beyond ASCII.
#   clients_test.sh asciinema-cat   `asciinema cat` in a pane leaves, cell for cell with colours,
#                                   the screen the recording's bytes leave written straight
#   clients_test.sh web-player      the web player in headless Chromium ends showing its text
# The web player's packages come from install.sh, or from the folder $KESTRIN_CLIENTS names.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/terminal_screen.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-clients.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cat >"$scratch/hand-made.cast" <<'CAST'
{"version": 2, "width": 40, "height": 10, "title": "by hand", "env": {"TERM": "xterm-256color"}}
[0.000, "o", "\u001b[H\u001b[2J"]
[0.033, "o", "\u001b[3;5H\u001b[1;31mred\u001b[0m \u001b[32;44mgreen on blue\u001b[0m"]
[0.066, "o", "\u001b[10;38H\u001b[33mend\u001b[39m\u001b[1;1Htop\r\nnext\n"]
[0.066, "o", "\u001b[38;5;208mcaf\u00e9\u001b[m"]
[0.099, "o", "\u001b[6;10H\u001b[7m \"quoted\" \\ \u001b[27m"]
CAST
# The same bytes, written out by hand.
printf '%b' '\033[H\033[2J' \
    '\033[3;5H\033[1;31mred\033[0m \033[32;44mgreen on blue\033[0m' \
    '\033[10;38H\033[33mend\033[39m\033[1;1Htop\r\nnext\n\033[38;5;208mcaf\303\251\033[m' \
    '\033[6;10H\033[7m "quoted" \\ \033[27m' >"$scratch/hand-made.bytes"

case ${1:?case} in
asciinema-cat)
    clients_need tmux asciinema
    bytes_screen 40 10 "$scratch/hand-made.bytes" "$scratch/expected" ||
        fail "no screen of the bytes"
    cast_screen "$scratch/hand-made.cast" "$scratch/cat" || fail "no screen of asciinema cat"
    same_screen "$scratch/expected" "$scratch/cat" || fail "asciinema cat left another screen"
    # The comparison sees colours and places, not only text.
    grep -qF $'\e[38;5;208mcaf\xc3\xa9' "$scratch/expected" || fail "the capture holds no colours"
    sed 's/\\u001b\[33m/\\u001b[34m/' "$scratch/hand-made.cast" >"$scratch/blue.cast"
    cast_screen "$scratch/blue.cast" "$scratch/blue" || fail "no screen of the changed recording"
    ! same_screen "$scratch/expected" "$scratch/blue" 2>/dev/null ||
        fail "a changed colour went unnoticed"
    ;;
web-player)
    player_need
    node "$here/player_rows.js" "$scratch/hand-made.cast" \
        --timeout 60 >"$scratch/rows" || fail "the player did not play the recording"
    printf '%s\n' top next '    café''green on blue' '' '' '          "quoted" \' '' '' '' \
        '                                     end' >"$scratch/expected"
    diff -u "$scratch/expected" "$scratch/rows" >&2 || fail "the player's rows differ"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
echo "passed"
