#!/usr/bin/env bash
# The lines printed after the game sit on rows of their own: a line that says how the game
# ended, then "Score N, best M", each from column 0 with nothing else on its row. Where the
# terminal has no alternate screen the last frame stays and the lines follow below it; where it
# has one, they follow what was there before the game, with no blank row. Argument, the case:
#   xterm        tmux as xterm-256color, which has an alternate screen
#   vt100        tmux as vt100, whose terminfo has none
#   screen       GNU screen with "altscreen off", which ignores the one its terminfo names
#   no-log       no log file could be opened, and its "Error opening file" (without a newline)
#                waits on the screen
source "$(dirname "$0")/lib.sh"

CASE=${1:?a case}
# A zombie may catch the player before the 'q' arrives.
ENDING="(You gave up\.|Caught by a zombie\.)"
term=xterm-256color
new_run
case $CASE in
xterm) ;;
vt100) term=vt100 ;;
no-log) mkdir "$GAME_DIR/kestrin.log" ;;
screen)
    command -v screen >/dev/null || fail "GNU screen is not installed; the test needs it"
    mkdir -m 700 "$RUN/screens"
    printf 'altscreen off\nautodetach off\nstartup_message off\nhardstatus ignore\n' >"$RUN/screenrc"
    # Screen stays when the game has ended, so that its window can still be read.
    cat >"$RUN/kestrin" <<INNER
#!/bin/sh
SCREENDIR='$RUN/screens' exec screen -c '$RUN/screenrc' -S kestrin-e2e sh -c '"$BIN"; echo "status=\$?" >"$RUN/inner-status"; exec sleep 3600'
INNER
    chmod 755 "$RUN/kestrin"
    BIN=$RUN/kestrin
    quit_screen() { SCREENDIR=$RUN/screens screen -S kestrin-e2e -X quit >/dev/null 2>&1; }
    trap 'quit_screen; cleanup' EXIT
    ;;
*) fail "unknown case $CASE" ;;
esac

# The rows of the pane, without the blank ones at the end.
rows_without_tail() { screen | awk '{ row[NR] = $0 } /[^ ]/ { last = NR } END { for (i = 1; i <= last; i++) print row[i] }'; }

start_game 80 24 "$term"
# The title is the sign that keys reach the game, also without a log.
wait_until 5 on_title || fail "no title screen"
keys p
wait_until 5 in_play || fail "no play screen after 'p'"
keys q
if [ "$CASE" = screen ]; then
    wait_until 12 test -e "$RUN/inner-status" || fail "the game did not end within 12 s"
    [ "$(cat "$RUN/inner-status")" = status=0 ] || fail "the game's $(cat "$RUN/inner-status")"
else
    expect_status 0 12
fi
wait_until 2 log_has "LogManager::shutdown" || [ "$CASE" = no-log ] || fail "no orderly end in the log"
mapfile -t shown < <(rows_without_tail)
last=$((${#shown[@]} - 1))
((last >= 1)) || fail "the screen after the game holds ${#shown[@]} rows"
[[ ${shown[last]} =~ ^Score\ -?[0-9]+,\ best\ -?[0-9]+\ *$ ]] ||
    fail "the last row is '${shown[last]}', not the score line alone"
[[ ${shown[last - 1]} =~ ^$ENDING\ *$ ]] ||
    fail "the row above the score line is '${shown[last - 1]}', not the line on how it ended alone"
case $CASE in
xterm)
    # The screen as it was before the game, which the pane's shell left empty.
    ((last == 1)) || fail "the lines follow $((last - 1)) rows, expected none: $(screen)"
    ;;
no-log)
    ((last == 2)) && [[ ${shown[0]} =~ ^"Error opening file"\ *$ ]] ||
        fail "the lines do not follow the log's complaint on rows of their own: $(screen)"
    ;;
*)
    # The last frame stays whole above the lines, which end right above the blank row the
    # cursor is left on: the frame's bottom row, the ammunition counter's, right above them.
    ((last == ROWS - 2)) || fail "the lines end on row $last, not above the bottom row: $(screen)"
    [[ ${shown[last - 2]} == *" Basic Ammo "* ]] ||
        fail "the row above the lines is '${shown[last - 2]}', not the last frame's bottom row"
    ;;
esac
note "$CASE: the last rows are '${shown[last - 1]}' and '${shown[last]}'"
