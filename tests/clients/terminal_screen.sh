#!/usr/bin/env bash
# The screen a terminal is left with, cell for cell with colours, as tmux's `capture-pane -e -p
# -N` gives it (one line a row; blanks the program wrote are kept, so a coloured blank at the end
# of a row counts, and cells it never wrote or erased are left out), taken once the program in
# the pane has ended. The pane runs the program under a shell that only waits for the start and
# keeps its status, and stays when it ends with no note of that, so no prompt or clear comes
# after the program's last byte. Source this file for its functions, or run it:
#   terminal_screen.sh cast FILE              the screen `asciinema cat FILE` leaves in a pane
#                                             of the size in FILE's header
#   terminal_screen.sh bytes COLS ROWS FILE   the screen FILE's bytes leave in a pane of that
#                                             size, written as asciinema cat writes (raw)
#   terminal_screen.sh compare EXPECTED ACTUAL
#                                             status 0 when the two captures are the same,
#                                             else 1 and the rows that differ on stderr
# A capture is printed on standard output, status 0; a failure is one line on stderr, status 1
# (with the screen of a program that failed); a wrong call prints its usage, status 2.
# SCREEN_TIMEOUT (seconds, 30 by default) bounds the wait for the program to end.

# clients_need TOOL...: every tool is on PATH; where one is missing the test skips (77) on a
# developer's machine and fails under CI, which must have them all.
clients_need() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) && return 0
    if [ "${CI:-}" = true ]; then
        echo "FAIL: ${missing[*]} missing, and CI must have them (.ci/run installs them)" >&2
        exit 1
    fi
    echo "SKIP: ${missing[*]} missing (.ci/run names the packages to install)"
    exit 77
}

# player_need: node, the browser and the web player's packages, which install.sh puts beside
# this file (or in the folder $KESTRIN_CLIENTS names); skips or fails as clients_need does.
player_need() {
    clients_need node "${CHROMIUM:-chromium}"
    local modules=${KESTRIN_CLIENTS:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
    [ -d "$modules/node_modules/puppeteer-core" ] && return 0
    if [ "${CI:-}" = true ]; then
        echo "FAIL: the web player is not installed in $modules" >&2
        exit 1
    fi
    echo "SKIP: the web player is not installed in $modules (run tests/clients/install.sh)"
    exit 77
}

# cast_size FILE: "COLS ROWS" from an asciicast's header line.
cast_size() {
    local header cols rows
    IFS= read -r header <"$1" || { echo "terminal_screen: cannot read $1" >&2; return 1; }
    cols=$(sed -nE 's/.*"width": *([0-9]+).*/\1/p' <<<"$header")
    rows=$(sed -nE 's/.*"height": *([0-9]+).*/\1/p' <<<"$header")
    if [ -z "$cols" ] || [ -z "$rows" ]; then
        echo "terminal_screen: no width and height in the header of $1" >&2
        return 1
    fi
    echo "$cols $rows"
}

# pane_screen COLS ROWS OUT COMMAND...: runs the command in a fresh pane of that size on a tmux
# server of its own and writes the pane's capture to OUT once the command has ended with
# status 0.
pane_screen() {
    local cols=$1 rows=$2 out=$3
    shift 3
    local scratch status=0
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/terminal-screen.XXXXXX") || return 1
    # The dead pane keeps its screen, with no line saying it is dead.
    printf '%s\n' 'set -g remain-on-exit on' 'set -g remain-on-exit-format ""' >"$scratch/conf"
    # UTF-8 whatever the caller's locale: asciinema refuses to run without it, and tmux would
    # read other bytes as characters of their own.
    local tmux=(env LC_ALL=C.UTF-8 tmux -L "terminal-screen-$$-${scratch##*.}" -f "$scratch/conf")
    # The command starts once the pane's size is known to be right. Its status goes to a file:
    # tmux now and then leaves a child that ends at once unreaped, and never learns its status.
    # tmux may also close a pane whose program has ended before it has read all that program
    # wrote, so the status is written only once tmux has answered a cursor report asked after
    # the command's last byte (which it answers once it has read every byte before), with echo
    # off so that the answer leaves no mark on the screen.
    if "${tmux[@]}" new-session -d -x "$cols" -y "$rows" -s screen \
        env ASCIINEMA_CONFIG_HOME="$scratch/asciinema" bash -c \
        'while [ ! -e "$0/go" ]; do sleep 0.01; done; "$@"; status=$?
        stty raw -echo && printf "\033[6n" && IFS= read -r -s -d R -t 10 _ || status=unanswered
        echo "$status" >"$0/status"' "$scratch" "$@"; then
        capture_dead_pane "$cols $rows" "$out" "$*" "$scratch" "${tmux[@]}" || status=1
    else
        echo "terminal_screen: tmux refused a pane of $cols x $rows" >&2
        status=1
    fi
    "${tmux[@]}" kill-server 2>/dev/null
    rm -rf "$scratch"
    return "$status"
}

# capture_dead_pane SIZE OUT WHAT SCRATCH TMUX...: lets the pane's program (WHAT, for messages)
# start, waits for it to end and for the pane to have read all it wrote, then writes the
# capture to OUT if it ended with status 0.
capture_dead_pane() {
    local size=$1 out=$2 what=$3 scratch=$4 pane
    shift 4
    pane=$("$@" display -p -t screen '#{pane_width} #{pane_height}')
    if [ "$pane" != "$size" ]; then
        echo "terminal_screen: tmux made the pane $pane, not $size" >&2
        return 1
    fi
    touch "$scratch/go"
    local limit=${SCREEN_TIMEOUT:-30}
    local deadline=$((SECONDS + limit))
    until [ -s "$scratch/status" ] && [ "$("$@" display -p -t screen '#{pane_dead}')" = 1 ]; do
        if ((SECONDS >= deadline)); then
            echo "terminal_screen: '$what' did not end within $limit s" >&2
            return 1
        fi
        sleep 0.02
    done
    local status
    status=$(cat "$scratch/status")
    if [ "$status" = unanswered ]; then
        echo "terminal_screen: the pane did not answer a cursor report after '$what'" >&2
        return 1
    fi
    if [ "$status" != 0 ]; then
        echo "terminal_screen: '$what' exited with status $status; its screen:" >&2
        "$@" capture-pane -p -t screen | sed '/^$/d; s/^/  | /' >&2
        return 1
    fi
    "$@" capture-pane -e -p -N -t screen >"$out"
}

# cast_screen FILE OUT: the screen `asciinema cat FILE` leaves, into OUT.
cast_screen() {
    local size
    size=$(cast_size "$1") || return 1
    # shellcheck disable=SC2086
    pane_screen $size "$2" asciinema cat "$1"
}

# bytes_screen COLS ROWS FILE OUT: the screen FILE's bytes leave, into OUT. The terminal is set
# raw first, as asciinema cat sets it, so a newline moves down without a carriage return.
bytes_screen() {
    pane_screen "$1" "$2" "$4" sh -c 'stty raw -echo && exec cat -- "$1"' sh "$3"
}

# canonical_screen FILE: a capture with each row's look spelled out in full at its start and
# wherever it changes, as "ESC[FG;BG;ATTRIBUTES m", so that two captures of the same cells are
# the same text however tmux chose its codes. What a blank cannot show is left off blanks: bold,
# dim, italic and blink, which curses ignores on a blank too (it erases or writes one as it
# finds cheaper), and the foreground colour, which an erase does not set where curses writes it.
# Plain blanks at the end of a row go too: curses erases there or writes blanks as it finds
# cheaper, and tmux keeps the blanks written but not the cells erased.
canonical_screen() {
    LC_ALL=C awk '
        function reset() { split("", on); extra = ""; fg = "39"; bg = "49" }
        function look(blank,   k, out) {
            # A blank shows its foreground only underlined, struck through or reversed.
            out = (blank && !(4 in on) && !(7 in on) && !(9 in on) && extra == "" ? "" : fg) ";" bg
            for (k = 1; k <= 9; k++)
                if ((k in on) && !(blank && (k == 1 || k == 2 || k == 3 || k == 5)))
                    out = out ";" k
            return out extra
        }
        BEGIN { reset() }
        {
            line = $0
            row = ""
            shown = ""
            kept = 0
            while (length(line) > 0) {
                if (match(line, /^\033\[[0-9;:]*m/)) {
                    n = split(substr(line, 3, RLENGTH - 3), codes, ";")
                    if (n == 0) reset()
                    for (i = 1; i <= n; i++) {
                        c = codes[i]
                        if (c !~ /^[0-9]*$/) { extra = extra ";" c; continue }
                        c += 0
                        if (c == 0) reset()
                        else if (c <= 9) on[c] = 1
                        else if (c == 22) { delete on[1]; delete on[2] }
                        else if (c >= 23 && c <= 29) delete on[c - 20]
                        else if (c == 39 || (c >= 30 && c <= 37) || (c >= 90 && c <= 97)) fg = c
                        else if (c == 49 || (c >= 40 && c <= 47) || (c >= 100 && c <= 107)) bg = c
                        else if ((c == 38 || c == 48) && codes[i + 1] == 5) {
                            if (c == 38) fg = "38;5;" codes[i + 2]; else bg = "48;5;" codes[i + 2]
                            i += 2
                        } else if ((c == 38 || c == 48) && codes[i + 1] == 2) {
                            v = c ";2;" codes[i + 2] ";" codes[i + 3] ";" codes[i + 4]
                            if (c == 38) fg = v; else bg = v
                            i += 4
                        } else extra = extra ";" c
                    }
                    line = substr(line, RLENGTH + 1)
                } else {
                    ch = substr(line, 1, 1)
                    want = look(ch == " ")
                    if (want != shown) { row = row "\033[" want "m"; shown = want }
                    row = row ch
                    if (ch != " " || want != ";49")
                        kept = length(row)
                    line = substr(line, 2)
                }
            }
            print substr(row, 1, kept)
        }' "$1"
}

# same_screen EXPECTED ACTUAL: the two captures show the same cells (see canonical_screen);
# else the first rows that differ go to stderr, escapes shown as \e, and the status is 1.
same_screen() {
    local -a want got
    mapfile -t want < <(canonical_screen "$1")
    mapfile -t got < <(canonical_screen "$2")
    [ "${want[*]}" = "${got[*]}" ] && ((${#want[@]} == ${#got[@]})) && return 0
    local rows=$((${#want[@]} > ${#got[@]} ? ${#want[@]} : ${#got[@]})) row shown=0
    echo "the screens differ (expected ${#want[@]} rows, got ${#got[@]}):" >&2
    for ((row = 0; row < rows && shown < 5; row++)); do
        [ "${want[row]-}" = "${got[row]-}" ] && continue
        printf '  row %d expected: %s\n  row %d got:      %s\n' "$row" "${want[row]-}" "$row" \
            "${got[row]-}" | sed 's/\x1b/\\e/g' >&2
        shown=$((shown + 1))
    done
    return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-} $#" in
    "cast 2") cast_screen "$2" /dev/stdout ;;
    "bytes 4") bytes_screen "$2" "$3" "$4" /dev/stdout ;;
    "compare 3") same_screen "$2" "$3" ;;
    *)
        echo "usage: terminal_screen.sh cast FILE | bytes COLS ROWS FILE |" \
            "compare EXPECTED ACTUAL" >&2
        exit 2
        ;;
    esac
fi
