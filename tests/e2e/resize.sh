#!/usr/bin/env bash
# The terminal resized again and again, from one cell to 300 x 100, on the title, in play or
# during the game-over count-down: the screen only ever holds the game's own picture (no error
# text, nothing an earlier frame left), a terminal that holds the world shows all of it again,
# the world keeps the size read at start-up, and the game goes on.
source "$(dirname "$0")/lib.sh"

WHERE=$1
WORLD_COLS=100 WORLD_ROWS=40
# Sizes in turn; every one at least as large as the world is checked for the whole picture.
SIZES=(40x12 1x1 300x100 10x5 100x40 2x1 120x41 80x24 100x40)

# Every character a sprite frame or a counter can put on the screen, one a line.
write_allowed() {
    local file frame frames
    for file in "$GAME_DIR"/*-spr.txt; do
        frames=$(sprite_frames "$file")
        for ((frame = 0; frame < frames; frame++)); do
            sprite_rows "$file" "$frame"
        done
    done >"$RUN/allowed"
    printf '%s\n' "Score -0123456789" "Basic Ammo" "Shotgun Ammo" "Flamethrower Ammo" >>"$RUN/allowed"
}

# pane_as W H [FILE]: a screen (the pane's, or one kept in FILE) as a pane of W x H shows it:
# its top-left part, padded with blanks.
pane_as() {
    if (($# < 3)); then
        screen | pane_as "$1" "$2" -
        return
    fi
    LC_ALL=C awk -v w="$1" -v h="$2" '
        function pad(s) { while (length(s) < w) s = s " "; return substr(s, 1, w) }
        NR <= h { print pad($0) }
        END { for (r = NR; r < h; r++) print pad("") }' "$3"
}

# The characters on screen that the game cannot draw.
foreign() {
    screen | LC_ALL=C awk 'NR == FNR { for (i = 1; i <= length($0); i++) ok[substr($0, i, 1)]; next }
        { for (i = 1; i <= length($0); i++) if (!(substr($0, i, 1) in ok)) printf "%s", substr($0, i, 1) }' \
        "$RUN/allowed" -
}

# Nothing on screen beyond the world, on a pane of W x H.
blank_beyond_world() {
    pane_as "$1" "$2" | LC_ALL=C awk -v cols="$WORLD_COLS" -v rows="$WORLD_ROWS" '
        (NR > rows && /[^ ]/) || substr($0, cols + 1) ~ /[^ ]/ { bad = 1 }
        END { exit bad }'
}

# The title is still but for its two frames, kept as the world shows them before any resize.
title_refs() {
    local shot
    for shot in 1 2 3 4 5 6 7 8; do
        screen >"$RUN/title.$shot"
        sleep 0.15
    done
}

title_as() {
    local ref
    for ref in "$RUN"/title.*; do
        [ "$(pane_as "$1" "$2")" = "$(pane_as "$1" "$2" "$ref")" ] && return 0
    done
    return 1
}

# The whole picture of the screen under test, on a pane of W x H that holds the world.
whole_picture() {
    blank_beyond_world "$1" "$2" || return 1
    case $WHERE in
    title) title_as "$1" "$2" ;;
    play) in_play && [[ $(cells 1 0 "$WORLD_COLS") == *" Score "* ]] ;;
    countdown) shows_sprite "$GAME_DIR/gameover-spr.txt" 50 30 ;;
    esac
}

attempt() {
    new_run
    write_allowed
    start_game "$WORLD_COLS" "$WORLD_ROWS" xterm-256color
    wait_ready
    wait_until 5 on_title || fail "no title screen"
    case $WHERE in
    title) title_refs ;;
    play | countdown)
        keys p
        wait_until 5 in_play || fail "no play screen after 'p'"
        ;;
    esac
    [ "$WHERE" = countdown ] && keys q
    local size w h bad
    for size in "${SIZES[@]}"; do
        w=${size%x*} h=${size#*x}
        "${TMUX_CMD[@]}" resize-window -t e2e -x "$w" -y "$h" || fail "tmux refused $size"
        [ "$(pane_flag pane_width)x$(pane_flag pane_height)" = "$size" ] ||
            fail "tmux made the pane $(pane_flag pane_width)x$(pane_flag pane_height), not $size"
        # A few passes, for the game to meet the new size.
        sleep 0.15
        bad=$(foreign)
        [ -z "$bad" ] || fail "at $size the screen shows characters the game cannot draw: '$bad'"
        if [ "$WHERE" = title ]; then
            wait_until 2 title_as "$w" "$h" || fail "at $size the screen is not the title's picture"
        elif ((w >= WORLD_COLS && h >= WORLD_ROWS)); then
            if ! wait_until 2 whole_picture "$w" "$h"; then
                [ "$WHERE" = play ] && ended_by_itself && return 2
                fail "at $size the screen does not hold the whole picture, or more"
            fi
        fi
        ! ended || { [ "$WHERE" = play ] && return 2; fail "the game ended during the resizes"; }
    done
    LC_ALL=C grep -aq "Error" "$RUN/output" && fail "the game wrote an error to the terminal"
    # The game goes on: the title still takes 'q', play still takes 'q' to its count-down,
    # and the count-down still ends the game.
    [ "$WHERE" = countdown ] || keys q
    expect_status 0 12
    expect_startup_log
    expect_shutdown_log
    local sizes
    sizes=$(grep -c "getmaxyx" "$(LOG)")
    ((sizes == 1)) || fail "the size was read $sizes times, not once at start-up"
    note "$WHERE: ${#SIZES[@]} sizes, each showing only the game's picture"
}

with_retries attempt
