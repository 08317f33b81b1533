# shellcheck shell=bash
# Shared by the end-to-end tests: each test drives the real binary in a detached tmux server of
# its own, at a fixed size, in a scratch copy of the sprite folder, and reads the screen back.
# A test is run as: bash <test>.sh <kestrin binary> <sprite folder> [case arguments...]
# Set KESTRIN_E2E_KEEP=1 to keep the scratch folders of a passing test too.

set -u

if (($# < 2)); then
    echo "usage: $0 <kestrin binary> <sprite folder> [case arguments...]" >&2
    exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux is not installed; the end-to-end tests need it to run the game" >&2
    exit 1
fi
BIN=$(realpath "$1")
DATA=$(realpath "$2")
shift 2
TEST_NAME=$(basename "$0" .sh)
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-e2e-$TEST_NAME.XXXXXX")
SPRITE_COUNT=23
# Lines the game writes on every start and every orderly end, after their "hh:mm:ss " stamps.
STARTUP_LINES=("start up" "LogManager started" "WorldManager started" "getmaxyx: (X: %d, Y: %d)"
               "GraphicsManager started" "InputManager Started" "The ResourceManager has started!"
               "ResourceManager started")
SHUTDOWN_LINES=("GameManager::shutDown: started shutting down"
                "GameManager::shutDown: shut down resource manager"
                "GameManager::shutDown: shut down input manager"
                "GameManager::shutDown: shut down graphics manager"
                "GameManager::shutDown: shut down world manager"
                "GameManager::shutDown: about to shut down log manager" "LogManager::shutdown")

RUNS=0
SOCKETS=()
FAILED=0

[ -x "$BIN" ] || { echo "FAIL: no game binary at $BIN" >&2; exit 1; }

note() { printf '%s\n' "$*"; }

cleanup() {
    local socket
    # The server leaves its socket file behind when it is killed.
    for socket in "${SOCKETS[@]}"; do
        tmux -S "$socket" -f /dev/null kill-server 2>/dev/null
        rm -f "$socket"
    done
    if ((FAILED)) || [ -n "${KESTRIN_E2E_KEEP:-}" ]; then
        echo "scratch folders kept in $ROOT" >&2
    else
        rm -rf "$ROOT"
    fi
}
trap cleanup EXIT

# What the last run looked like, for the reader of a failure.
dump() {
    [ -n "${RUN:-}" ] || return
    echo "--- screen ---" >&2
    screen >&2 2>/dev/null
    echo "--- end of kestrin.log ---" >&2
    [ -f "$GAME_DIR/kestrin.log" ] && tail -n 20 "$GAME_DIR/kestrin.log" >&2
    [ -f "$RUN/status" ] && cat "$RUN/status" >&2
}

fail() {
    FAILED=1
    printf 'FAIL: %s\n' "$*" >&2
    dump
    exit 1
}

# --- A run: a scratch folder and a tmux server with the game in its one pane -----------------

# Makes a fresh scratch folder with a copy of the sprite files; the test may change it before
# start_game.
new_run() {
    RUNS=$((RUNS + 1))
    RUN=$ROOT/run$RUNS
    GAME_DIR=$RUN/play
    mkdir -p "$GAME_DIR"
    cp "$DATA"/*.txt "$GAME_DIR"/
    local count
    count=$(find "$GAME_DIR" -name '*.txt' | wc -l)
    ((count == SPRITE_COUNT)) || fail "expected $SPRITE_COUNT sprite files in $DATA, found $count"
    TMUX_CMD=(tmux -L "kestrin-e2e-$$-$TEST_NAME-$RUNS" -f /dev/null)
}

# A fresh scratch folder and tmux server for the next run, in the same game folder.
new_pane_run() {
    stop_server
    RUNS=$((RUNS + 1))
    RUN=$ROOT/run$RUNS
    mkdir -p "$RUN"
    TMUX_CMD=(tmux -L "kestrin-e2e-$$-$TEST_NAME-$RUNS" -f /dev/null)
}

# start_game COLS ROWS TERM [REDIRECTION]: starts the game in a pane of that size, with TERM set
# to the given value ("unset" leaves it out) and an optional shell redirection such as
# "</dev/null". The pane's shell records the game's exit status, its start and end times and
# the terminal settings before and after, then stays, so the screen can still be read. Core
# files are off unless CORE_LIMIT says otherwise. PANE_SETUP, if set, is a line the pane's shell
# runs first; LAUNCH, if set, the command that starts the game (such as "setsid -w").
start_game() {
    COLS=$1 ROWS=$2
    local term=$3 redirection=${4:-} env_term
    if [ "$term" = unset ]; then env_term="env -u TERM"; else env_term="env TERM=$term"; fi
    cat >"$RUN/run.sh" <<EOF
echo \$\$ >'$RUN/shell-pid'
${PANE_SETUP:-}
cd '$GAME_DIR' || exit 1
stty -a >'$RUN/stty-before' 2>&1
while [ ! -e '$RUN/go' ]; do sleep 0.02; done
ulimit -c ${CORE_LIMIT:-0}
date +%s%N >'$RUN/started'
$env_term ${LAUNCH:-} '$BIN' $redirection
status=\$?
date +%s%N >'$RUN/ended'
stty -a >'$RUN/stty-after' 2>&1
echo "status=\$status" >'$RUN/status.part'
mv '$RUN/status.part' '$RUN/status'
exec sleep 3600
EOF
    "${TMUX_CMD[@]}" new-session -d -x "$COLS" -y "$ROWS" -s e2e "sh '$RUN/run.sh'" ||
        fail "tmux refused a session of $COLS x $ROWS"
    SOCKETS+=("$("${TMUX_CMD[@]}" display -p '#{socket_path}')")
    # Every byte the game sends the terminal, from its first, for messages curses would hide.
    "${TMUX_CMD[@]}" pipe-pane -t e2e "cat >'$RUN/output'"
    local size
    size=$("${TMUX_CMD[@]}" display -p -t e2e '#{pane_width}x#{pane_height}')
    [ "$size" = "${COLS}x$ROWS" ] || fail "tmux made the pane $size, not ${COLS}x$ROWS"
    wait_until 5 test -e "$RUN/stty-before" || fail "the pane's shell did not start"
    touch "$RUN/go"
}

stop_server() { "${TMUX_CMD[@]}" kill-server 2>/dev/null; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_until SECONDS COMMAND...: true as soon as the command succeeds, tried every 0.1 s.
wait_until() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.1
    done
}

keys() { "${TMUX_CMD[@]}" send-keys -t e2e "$@"; }

# Bytes straight into the terminal, as a terminal would send them (hex, one byte a word).
raw_bytes() { "${TMUX_CMD[@]}" send-keys -t e2e -H "$@"; }

# The same for text with printf escapes, such as "\033[<0;10;10M".
raw_text() {
    # shellcheck disable=SC2046
    raw_bytes $(printf '%b' "$1" | od -An -v -tx1)
}

pane_flag() { "${TMUX_CMD[@]}" display -p -t e2e "#{$1}"; }

game_pid() { pgrep -P "$(pane_flag pane_pid)" -x "$(basename "$BIN")"; }

ended() { [ -e "$RUN/status" ]; }

# The game's exit status, once the pane's shell has written it, within SECONDS.
wait_status() {
    wait_until "$1" ended || return 1
    sed 's/^status=//' "$RUN/status"
}

# Milliseconds from the start of the game to its end.
game_time_ms() { echo $((($(cat "$RUN/ended") - $(cat "$RUN/started")) / 1000000)); }

ended_at_ms() { echo $(($(cat "$RUN/ended") / 1000000)); }

expect_status() {
    local want=$1 seconds=$2 status
    status=$(wait_status "$seconds") || fail "the game did not end within $seconds s"
    [ "$status" = "$want" ] || fail "exit status $status, expected $want"
}

# --- The screen -----------------------------------------------------------------------------

screen() { "${TMUX_CMD[@]}" capture-pane -p -N -t e2e; }

# The last line the game left in its pane.
last_line() { screen | grep -v '^ *$' | tail -n 1; }

# cells ROW COL LENGTH: the text on screen there. Curses clears the end of a row instead of
# writing its blanks, so a row that stops short reads as blanks to its end.
cells() {
    local line
    line=$(screen | sed -n "$(($1 + 1))p")
    line=$line$(printf '%*s' "$COLS" '')
    printf '%s' "${line:$2:$3}"
}

# shows_at ROW COL TEXT: the text is on screen there, as far as the screen reaches.
shows_at() {
    local row=$1 col=$2 text=$3
    ((row < ROWS)) || return 0
    if ((col < 0)); then
        text=${text:$((-col))}
        col=0
    fi
    ((col < COLS)) || return 0
    text=${text:0:$((COLS - col))}
    [ "$(cells "$row" "$col" "${#text}")" = "$text" ]
}

# shows_centred ROW X TEXT: the text as a counter centres it on column X.
shows_centred() { shows_at "$1" $(($2 - ${#3} / 2)) "$3"; }

# Where the two counters stand: the middle column, rows 1 and ROWS - 1.
score_shows() { shows_centred 1 $((3 * COLS / 6)) " Score $1 "; }
ammo_shows() { shows_centred $((ROWS - 1)) $((3 * COLS / 6)) " $1 "; }

# sprite_rows FILE FRAME: the rows of one frame, as the game cuts the frame's text into rows,
# with every byte that is not printable shown as '?'.
sprite_rows() {
    LC_ALL=C awk -v want="$2" '
        { sub(/\r$/, "") }
        NR == 2 { width = substr($0, 7) + 0 }
        NR == 3 { height = substr($0, 8) + 0 }
        NR <= 4 { next }
        $0 == "eof" { exit }
        { line = (NR - 5) % (height + 1); frame = int((NR - 5) / (height + 1)) }
        frame == want && line < height { gsub(/[^ -~]/, "?"); text = text $0 }
        END { for (r = 0; r < height; r++) print substr(text, r * width + 1, width) }' "$1"
}

# The colour of a sprite file as the SGR foreground code tmux reports for it.
sprite_sgr() {
    case $(sed -n '4{s/\r$//;s/^color.//;p}' "$1") in
    black) echo default ;; red) echo 31 ;; green) echo 32 ;; yellow) echo 33 ;; blue) echo 34 ;;
    magenta) echo 35 ;; cyan) echo 36 ;; *) echo 37 ;;
    esac
}

sprite_frames() { LC_ALL=C grep -c '^end\r\?$' "$1"; }

# shows_sprite FILE X Y: one of the sprite's frames is on screen with its top-left cell there.
shows_sprite() {
    local file=$1 x=$2 y=$3 frame frames r ok
    frames=$(sprite_frames "$file")
    for ((frame = 0; frame < frames; frame++)); do
        ok=1
        r=0
        while IFS= read -r line; do
            shows_at $((y + r)) "$x" "$line" || { ok=0; break; }
            r=$((r + 1))
        done < <(sprite_rows "$file" "$frame")
        ((ok)) && return 0
    done
    return 1
}

# style_at ROW COL: "bold FG BG" of a cell, from the colour codes tmux reports (FG and BG as
# SGR numbers, "default" where none is set). tmux leaves out codes that the cells before, on
# earlier rows too, have already set, so every row up to ROW is read.
style_at() {
    "${TMUX_CMD[@]}" capture-pane -p -e -N -t e2e | LC_ALL=C awk -v row="$1" -v want="$2" '
        function reset() { bold = 0; fg = "default"; bg = "default" }
        BEGIN { reset() }
        {
            col = 0
            while (length($0) > 0) {
                if (match($0, /^\033\[[0-9;]*m/)) {
                    n = split(substr($0, 3, RLENGTH - 3), codes, ";")
                    if (n == 0) reset()
                    for (i = 1; i <= n; i++) {
                        c = codes[i] + 0
                        if (c == 0) reset()
                        else if (c == 1) bold = 1
                        else if (c == 22) bold = 0
                        else if (c >= 30 && c <= 37) fg = c
                        else if (c == 39) fg = "default"
                        else if (c >= 40 && c <= 47) bg = c
                        else if (c == 49) bg = "default"
                        else if ((c == 38 || c == 48) && codes[i + 1] == 5) {
                            if (c == 38) fg = "38;5;" codes[i + 2]; else bg = "48;5;" codes[i + 2]
                            i += 2
                        }
                    }
                    $0 = substr($0, RLENGTH + 1)
                } else {
                    if (NR == row + 1 && col == want) {
                        print (bold ? "bold" : "normal"), fg, bg
                        exit
                    }
                    col++
                    $0 = substr($0, 2)
                }
            }
        }'
}

style_is() { [ "$(style_at "$1" "$2")" = "$3" ]; }

# expect_style ROW COL WANT WHAT: the cell settles on that style (a frame may be half drawn).
expect_style() {
    wait_until 2 style_is "$1" "$2" "$3" || fail "$4 is '$(style_at "$1" "$2")', expected '$3'"
}

on_title() { score_shows 0; }
# The counter comes with the player and stays; the player itself may be caught at once (and a
# pickup dropped over it), which is play, not a fault.
in_play() { ammo_shows "Basic Ammo 100"; }
player_at_start() { shows_sprite "$GAME_DIR/player-up-spr.txt" 5 5; }

# --- The log --------------------------------------------------------------------------------

LOG() { printf '%s' "$GAME_DIR/kestrin.log"; }

log_has() { [ -f "$(LOG)" ] && grep -qF -- "$1" "$(LOG)"; }

# Curses is set up and the keys typed from now on reach the game.
wait_ready() {
    wait_until 5 log_has "ResourceManager started" || fail "the game did not start within 5 s"
}

# A new game on 80x24, from its title screen into play with 'p'. The argument, if any, is what
# a play screen that does not come is reported as.
start_play() {
    new_run
    start_game 80 24 xterm-256color
    wait_ready
    wait_until 5 on_title || fail "no title screen"
    keys p
    wait_until 5 in_play || fail "${1:-no play screen after 'p'}"
}

expect_stamped_log() {
    [ -f "$(LOG)" ] || fail "no kestrin.log"
    local bad
    bad=$(grep -cvE '^[0-9]{2}:[0-9]{2}:[0-9]{2} ' "$(LOG)")
    ((bad == 0)) || fail "$bad log lines without an hh:mm:ss time stamp"
}

# The log's messages without their time stamps.
log_messages() { sed -E 's/^[0-9]{2}:[0-9]{2}:[0-9]{2} //' "$(LOG)"; }

# The start-up lines open the log; "exact" allows nothing else among them, "in-order" allows
# the managers' own complaints in between (a terminal without some feature).
expect_startup_log() {
    expect_stamped_log
    local mode=${1:-exact} i=0 message want
    local -a lines=("${STARTUP_LINES[@]}")
    # shellcheck disable=SC2059
    lines[3]=$(printf "${STARTUP_LINES[3]}" "$COLS" "$ROWS")
    while IFS= read -r message; do
        want=${lines[i]}
        if [ "$message" = "$want" ]; then
            i=$((i + 1))
            ((i < ${#lines[@]})) || return 0
        elif [ "$mode" = exact ]; then
            fail "start-up log line $((i + 1)) is '$message', expected '$want'"
        fi
    done < <(log_messages)
    fail "the log lacks the start-up line '${lines[i]}' (or has it out of order)"
}

expect_shutdown_log() {
    expect_stamped_log
    local -a got want=("${SHUTDOWN_LINES[@]}")
    mapfile -t got < <(log_messages | tail -n ${#want[@]})
    local i
    for i in "${!want[@]}"; do
        [ "${got[i]:-}" = "${want[i]}" ] ||
            fail "shut-down log line $((i + 1)) is '${got[i]:-}', expected '${want[i]}'"
    done
}

# --- The terminal after the game ------------------------------------------------------------

stty_flag() { sed 's/[ ;]/\n/g' "$RUN/stty-after" | grep -qx -- "$1"; }

# The shell gets back the terminal it had: the same settings (echo and canonical input above
# all), the cursor shown, the normal screen, and no mouse or keypad reporting left on.
expect_terminal_restored() {
    if ! stty_flag echo || stty_flag -echo; then
        fail "echo is off after the game: $(cat "$RUN/stty-after")"
    fi
    if ! stty_flag icanon || stty_flag -icanon; then
        fail "canonical input is off after the game: $(cat "$RUN/stty-after")"
    fi
    cmp -s "$RUN/stty-before" "$RUN/stty-after" ||
        fail "terminal settings changed: $(diff "$RUN/stty-before" "$RUN/stty-after" | tr '\n' ' ')"
    local flag
    [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is still hidden after the game"
    for flag in alternate_on keypad_flag mouse_any_flag mouse_standard_flag mouse_button_flag \
        mouse_sgr_flag; do
        [ "$(pane_flag "$flag")" = 0 ] || fail "$flag is still on after the game"
    done
}

# --- Play -----------------------------------------------------------------------------------

# A few moves, shots and weapon changes, 0.1 s apart.
play_some_keys() {
    local key
    for key in Right Down Right w d 2 s 3 a 1 w Left Up Space; do
        keys "$key"
        sleep 0.1
    done
}

# Runs the function given up to three times: status 2 from it means a zombie caught the player
# before the facts could be checked, which is play, not a fault.
with_retries() {
    local attempt rc
    for attempt in 1 2 3; do
        "$@"
        rc=$?
        ((rc == 2)) || return "$rc"
        note "attempt $attempt: a zombie caught the player first; trying again"
        stop_server
    done
    fail "a zombie caught the player in all three attempts"
}

# After a check in play failed: the game ending by itself soon (about five seconds after a
# zombie's touch) tells a caught player from a fault.
ended_by_itself() { wait_until 8 ended; }
