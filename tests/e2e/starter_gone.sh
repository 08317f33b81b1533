#!/usr/bin/env bash
# A game started in a session of its own, without a controlling terminal, gets no hang-up when
# the program that started it goes: it must see that its parent has changed and end as on a
# hang-up, within two passes, with every shut-down line, its score kept and its terminal back.
# Arguments: how it is started and how the starter goes (setsid: setsid -w, killed with -9;
# runuser: runuser -l as a player of its own, killed with -9; runuser-ctrl-c: the same, ended by
# Ctrl-C in the terminal, which stops runuser and the player's shell but cannot reach the game),
# and the screen it happens on (title or play). The runuser cases create that player, so they
# run only as root under CI and are skipped elsewhere.
source "$(dirname "$0")/lib.sh"

how=${1:?setsid, runuser or runuser-ctrl-c} where=${2:?title or play}
PLAYER=kestrin-player
case $how in
setsid) starter=setsid ;;
runuser | runuser-ctrl-c)
    starter=runuser
    if [ "$(id -u)" != 0 ] || [ "${CI:-}" != true ]; then
        echo "SKIP: the runuser cases make a user of their own: as root with CI=true only"
        exit 77
    fi
    command -v runuser >/dev/null && command -v useradd >/dev/null ||
        fail "runuser or useradd is missing"
    # The cases run side by side, and useradd refuses while another holds /etc/passwd.
    for _ in $(seq 50); do
        id -u "$PLAYER" >/dev/null 2>&1 && break
        useradd -m "$PLAYER" 2>/dev/null || sleep 0.1
    done
    id -u "$PLAYER" >/dev/null 2>&1 || fail "could not create the user $PLAYER"
    ;;
*) fail "unknown start $how" ;;
esac

# The pid of the game below the pane's shell, however many programs stand between.
find_game() {
    ps -eo pid=,ppid=,comm= | awk -v top="$(pane_flag pane_pid)" -v name=kestrin '
        { parent[$1] = $2; comm[$1] = $3 }
        END {
            for (p in comm)
                if (comm[p] == name)
                    for (q = parent[p]; q > 1; q = parent[q])
                        if (q == top) { print p; exit }
        }'
}

# Gone, or left unreaped by whoever adopted it.
gone() {
    local state
    state=$(ps -o stat= -p "$1")
    [ -z "$state" ] || [ "${state#Z}" != "$state" ]
}

attempt() {
    new_run
    # The player's own copy of the game, beside a folder the player may write.
    cp "$BIN" "$RUN/kestrin"
    local game=$RUN/kestrin
    case $how in
    setsid)
        # As typed at an interactive shell, where setsid leads a process group of its own and so
        # forks, and waits for the game.
        LAUNCH="setsid -f -w"
        ;;
    runuser)
        chmod 755 "$ROOT" "$RUN" "$game"
        chown -R "$PLAYER" "$GAME_DIR"
        # Started with exec, the game is runuser's own child.
        LAUNCH="runuser -l $PLAYER -c"
        game="cd \"$GAME_DIR\" && exec \"$RUN/kestrin\""
        ;;
    runuser-ctrl-c)
        chmod 755 "$ROOT" "$RUN" "$game"
        chown -R "$PLAYER" "$GAME_DIR"
        # The player's shell stays, as the game's parent, until runuser ends it.
        LAUNCH="runuser -l $PLAYER -c"
        game="cd \"$GAME_DIR\" && \"$RUN/kestrin\"; exit \$?"
        # The pane's shell outlives the Ctrl-C; what it starts gets the interrupt as usual.
        PANE_SETUP="trap : INT"
        ;;
    esac
    BIN=$game start_game 80 24 xterm-256color
    wait_ready
    wait_until 5 on_title || fail "no title screen"
    if [ "$where" = play ]; then
        keys p
        wait_until 5 in_play || return 2
    fi
    local pid parent
    pid=$(find_game)
    [ -n "$pid" ] || fail "no game process below the pane's shell"
    parent=$(ps -o ppid= -p "$pid" | tr -d ' ')
    if [ "$how" != runuser-ctrl-c ]; then
        [ "$(ps -o comm= -p "$parent")" = "$starter" ] ||
            fail "the game's parent is $(ps -o comm= -p "$parent"), not $starter"
    fi
    local gone_at took
    gone_at=$(now_ms)
    if [ "$how" = runuser-ctrl-c ]; then
        keys C-c
    else
        kill -s KILL "$parent"
    fi
    until gone "$pid"; do
        if (($(now_ms) - gone_at > 5000)); then
            kill -s KILL "$pid"
            fail "the game was still running 5 s after $starter went away"
        fi
        sleep 0.01
    done
    took=$(($(now_ms) - gone_at))
    expect_shutdown_log
    if [ "$where" = title ]; then
        [ ! -e "$GAME_DIR/kestrin.scores" ] || fail "a game never played was kept"
    else
        wait_until 2 grep -qE "The terminal went away\.|Caught by a zombie\.|Stopped by" \
            "$RUN/output" || fail "the game did not say how it ended"
        # Caught before the starter went, the game says so instead.
        ! grep -qF "Caught by a zombie." "$RUN/output" || return 2
        grep -qF "The terminal went away." "$RUN/output" ||
            fail "the game did not end as on a lost terminal"
        grep -qE "^-?[0-9]+ $(date +%F)\$" "$GAME_DIR/kestrin.scores" 2>/dev/null ||
            fail "the game's score was not kept: $(cat "$GAME_DIR/kestrin.scores" 2>&1)"
    fi
    # The pane's shell went on when its command ended, before the game had handed the terminal
    # back; the terminal itself shows how the game left it.
    stty -a -F "$(pane_flag pane_tty)" >"$RUN/stty-after" 2>&1
    expect_terminal_restored
    ((took < 1000)) || fail "the game took $took ms to end after $starter went away"
    note "$how, $where: the game gone $took ms after $starter went away"
}
with_retries attempt
