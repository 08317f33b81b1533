#!/usr/bin/env bash
# Games back to back for a while:  tests/soak/soak.sh <kestrin binary> <sprite folder> [SECONDS]
#
# Each game is started with 'p' in a detached tmux server of its own, played with random keys at
# a human's pace (moves, all three weapons fired every way, barriers bought as the score allows)
# and left to end by itself, by a zombie's touch; a game that outlives SOAK_GAME_LIMIT seconds
# is given up with 'q'. Every game must end with status 0 and its orderly shut-down lines, and
# with a sanitizer build no report of the address, undefined-behaviour or leak checkers may
# appear. New games start until SECONDS (600 unless given) have passed; there is at least one.
#   SOAK_GAME_LIMIT  seconds of play before 'q' (120)
#   SOAK_SIZES       the terminals, COLSxROWS, taken in turn ("120x40 80x24": the small one
#                    is quickly crowded, the large one leaves room for barriers)
#   SOAK_SEED        the seed of the key sequence (the time)
source "$(dirname "$0")/../e2e/lib.sh"

DURATION=${1:-600}
GAME_LIMIT=${SOAK_GAME_LIMIT:-120}
read -r -a SIZES <<<"${SOAK_SIZES:-120x40 80x24}"
SEED=${SOAK_SEED:-$(date +%s)}
[[ $DURATION =~ ^[0-9]+$ && $GAME_LIMIT =~ ^[0-9]+$ ]] ||
    { echo "usage: $0 <kestrin binary> <sprite folder> [SECONDS]" >&2; exit 2; }
for size in "${SIZES[@]}"; do
    [[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "$0: bad size '$size' in SOAK_SIZES" >&2; exit 2; }
done
RANDOM=$SEED

# Every key that does something in play but 'q'. The space bar comes up often, so a barrier is
# bought soon after the score first allows it.
PLAY_KEYS=(Up Down Left Right Up Down Left Right w a s d w a s d 1 2 3 Space Space Space)

# The score counter's value as the screen shows it, or nothing.
shown_score() { screen | sed -n 2p | grep -o 'Score -\?[0-9]*' | head -n 1 | cut -d' ' -f2; }

sanitizer_reports() { find "$RUN/sanitizer" -type f 2>/dev/null; }

GAMES=0 QUITS=0 BARRIERS=0 TOTAL_MS=0 MIN_MS=0 MAX_MS=0 BEST_SCORE=0
LENGTHS=()

# One game from 'p' to its end; sets GAME_MS, GAME_QUIT and GAME_BARRIERS.
play_game() {
    new_run
    # A socket of the soak's own, so that a stray server is easy to tell from the tests' ones.
    TMUX_CMD=(tmux -L "kestrin-soak-$$-$RUNS" -f /dev/null)
    mkdir -p "$RUN/sanitizer"
    # The pane's shell is started by the server, which keeps the environment it was started
    # with: each game's server is new, so the reports of each game land in its own folder.
    export ASAN_OPTIONS="log_path=$RUN/sanitizer/asan:halt_on_error=1:detect_leaks=1"
    export UBSAN_OPTIONS="log_path=$RUN/sanitizer/ubsan:print_stacktrace=1:halt_on_error=1"
    GAME_SIZE=${SIZES[GAMES % ${#SIZES[@]}]}
    start_game "${GAME_SIZE%x*}" "${GAME_SIZE#*x}" xterm-256color
    wait_ready
    tr '\0' '\n' <"/proc/$(game_pid)/environ" | grep -qxF "ASAN_OPTIONS=$ASAN_OPTIONS" ||
        fail "the game was started without this game's ASAN_OPTIONS"
    wait_until 5 on_title || fail "game $((GAMES + 1)): no title screen"
    keys p
    wait_until 5 in_play || fail "game $((GAMES + 1)): no play screen after 'p'"
    local began last_score=0 score next_look=0 now
    began=$(now_ms)
    GAME_QUIT=0 GAME_BARRIERS=0
    until ended; do
        now=$(now_ms)
        if ((!GAME_QUIT && now - began > GAME_LIMIT * 1000)); then
            keys q
            GAME_QUIT=1
        elif ((!GAME_QUIT)); then
            keys "${PLAY_KEYS[RANDOM % ${#PLAY_KEYS[@]}]}"
        fi
        # A score that falls is a barrier bought.
        if ((now >= next_look)); then
            score=$(shown_score)
            if [ -n "$score" ]; then
                ((score < last_score)) && GAME_BARRIERS=$((GAME_BARRIERS + 1))
                ((score > BEST_SCORE)) && BEST_SCORE=$score
                last_score=$score
            fi
            next_look=$((now + 500))
        fi
        ((now - began < (GAME_LIMIT + 15) * 1000)) ||
            fail "game $((GAMES + 1)) did not end 15 s after 'q'"
        # Play speed: five to fifteen keys a second.
        sleep "$(printf '0.%02d' $((6 + RANDOM % 14)))"
    done
    local status
    status=$(wait_status 5) || fail "game $((GAMES + 1)): no exit status"
    if [ -n "$(sanitizer_reports)" ]; then
        FAILED=1
        echo "FAIL: game $((GAMES + 1)): sanitizer report (exit status $status):" >&2
        find "$RUN/sanitizer" -type f -exec cat {} + >&2
        exit 1
    fi
    [ "$status" = 0 ] || fail "game $((GAMES + 1)) ended with status $status"
    expect_shutdown_log
    GAME_MS=$(game_time_ms)
    stop_server
    [ -n "${KESTRIN_E2E_KEEP:-}" ] || rm -rf "$RUN"
}

tenths() { printf '%d.%d' $(($1 / 10)) $(($1 % 10)); }

note "soak: $DURATION s of games on ${SIZES[*]}, key seed $SEED, $BIN"
DEADLINE=$(($(now_ms) + DURATION * 1000))
while ((GAMES == 0 || $(now_ms) < DEADLINE)); do
    play_game
    GAMES=$((GAMES + 1))
    QUITS=$((QUITS + GAME_QUIT))
    BARRIERS=$((BARRIERS + GAME_BARRIERS))
    TOTAL_MS=$((TOTAL_MS + GAME_MS))
    ((MIN_MS == 0 || GAME_MS < MIN_MS)) && MIN_MS=$GAME_MS
    ((GAME_MS > MAX_MS)) && MAX_MS=$GAME_MS
    LENGTHS+=("$((GAME_MS / 100))")
    how="caught"
    ((GAME_QUIT)) && how="quit after $GAME_LIMIT s"
    note "game $GAMES on $GAME_SIZE: $(tenths $((GAME_MS / 100))) s, $how," \
        "barriers bought: $GAME_BARRIERS, status 0"
done

lengths=""
for length in "${LENGTHS[@]}"; do lengths+=" $(tenths "$length")"; done
note "soak: $GAMES games in $DURATION s, all with status 0 and no sanitizer report"
note "soak: lengths in s (start to exit, with the game-over screen):$lengths"
note "soak: shortest $(tenths $((MIN_MS / 100))) s, longest $(tenths $((MAX_MS / 100))) s," \
    "mean $(tenths $((TOTAL_MS / GAMES / 100))) s; $QUITS given up with 'q';" \
    "$BARRIERS barriers bought; best score $BEST_SCORE"
