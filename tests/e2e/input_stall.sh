#!/usr/bin/env bash
# Escape and mouse reports in play neither stall the loop (a stalled pass logs "Taking too
# long") nor reach the player as keys.
source "$(dirname "$0")/lib.sh"

# Right button, wheel, first button (SGR reports); a first-button press and release in the
# older X10 form. The digits are such that a report read as keys would choose the flamethrower.
MOUSE_REPORTS=('\033[<2;33;13M' '\033[<2;33;13m' '\033[<64;33;13M' '\033[<65;33;13M'
               '\033[<0;33;13M' '\033[<0;33;13m' '\033[M *-' '\033[M#*-')

start_play
for i in 1 2 3 4 5; do
    keys Escape
    sleep 0.1
done
for report in "${MOUSE_REPORTS[@]}"; do
    raw_text "$report"
    sleep 0.1
done
# A caught player ignores keys as well, so this holds whatever a zombie did.
wait_until 2 ammo_shows "Basic Ammo 100" ||
    fail "the counter reads '$(cells 23 0 80)' after mouse reports: were they read as keys?"
# A zombie may have ended the game meanwhile; the loop read everything all the same.
ended || keys q
expect_status 0 12
expect_shutdown_log
slow=$(grep -c "Taking too long" "$(LOG)")
note "'Taking too long' lines: $slow"
grep -n "Taking too long" "$(LOG)"
((slow <= 1)) || fail "$slow passes took too long after Escape and mouse reports"
