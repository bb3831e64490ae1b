#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zubzab from the outside: a real X server, real key presses into its window,
# the window's picture read back (and compared pixel for pixel with
# zubzab-sim's frame scaled the window's way), the sound that came out, full
# screen, the renderer that stands in where there is no window surface, and
# the ends of the program (ESC, SIGTERM, SIGINT, the close button, no
# display).
#
#   tests/e2e/window-test.sh PATH/TO/zubzab PATH/TO/zubzab-sim PATH/TO/zubzab-picture-check
set -uo pipefail

usage="usage: window-test.sh PATH/TO/zubzab PATH/TO/zubzab-sim PATH/TO/zubzab-picture-check"
zubzab=${1:?$usage}
sim=${2:?$usage}
picture_check=${3:?$usage}

say() { echo "window-test: $*"; }
work=$(mktemp -d)
# shellcheck source=tests/e2e/x-server.sh
source "$(dirname "$0")/x-server.sh"
game_pid=
window=

fail() {
    echo "window-test: FAIL: $*" >&2
    if compgen -G "$work/*.png" >/dev/null; then
        keep=${TMPDIR:-/tmp}/zubzab-window-test-failure
        rm -rf "$keep" && mkdir -p "$keep" && cp "$work"/*.png "$work"/*.txt "$keep"/ 2>/dev/null
        echo "window-test: the window's pictures are kept in $keep" >&2
    fi
    for f in stdout stderr; do
        if [ -s "$work/$f" ]; then
            echo "--- zubzab's $f:" >&2
            head -c 4000 "$work/$f" >&2
        fi
    done
    exit 1
}

cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    x_server_stop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for program in "$zubzab" "$sim" "$picture_check"; do
    [ -x "$program" ] || fail "no program at $program"
done
for tool in Xvfb jwm wmctrl xdotool import convert identify xwininfo od awk; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

# --- The X server -----------------------------------------------------------
x_server_start 1920x1080
say "X server on $DISPLAY"

# --- Running the program ----------------------------------------------------
# launch [VARIABLE=VALUE...]: the program, with those in its environment.
launch() {
    rm -f "$work/sound.raw" "$work/stdout" "$work/stderr"
    env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$@" \
        "$zubzab" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    game_window 20 || {
        kill -0 "$game_pid" 2>/dev/null && fail "no window titled ZubZab appeared within 20 s"
        fail "zubzab ended before its window appeared"
    }
}

# finish SECONDS: waits for the program's end; its status in $status.
finish() {
    game_end "$1" || fail "zubzab did not end within $1 s"
}

window_size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

shot() { timeout 20 import -window "$window" "$1" 2>>"$work/import.log" || fail "could not grab the window's picture"; }

# The rectangle the picture fills in a window of W x H, "X Y WIDTH HEIGHT",
# by the window's own layout.
picture_rect() { "$picture_check" --layout "$1x$2"; }

# analyse SHOT.png: for each text row (80x25 cells of 640x200, in the
# window's picture rectangle) and each text colour found in it, "row
# colour pixels first-column last-column"; then "border N", the pixels outside the picture that are not black, and
# "total COLOUR N" for the whole picture. Only pixels within a few steps of
# a colour count: the blended edges of the smooth scaling are left out.
analyse() {
    local size rect
    size=$(identify -format '%w %h' "$1") || fail "cannot read $1"
    rect=$(picture_rect "${size% *}" "${size#* }") || fail "no layout for a window of $size"
    convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 | awk -v size="$size" -v rect="$rect" '
        function abs(v) { return v < 0 ? -v : v }
        function classify(r, g, b,   i) {
            for (i = 1; i <= n; i++)
                if (abs(r - R[i]) <= 24 && abs(g - G[i]) <= 24 && abs(b - B[i]) <= 24) return name[i]
            return "blend"
        }
        BEGIN {
            n = split("black white cyan green grey magenta", name, " ")
            split("0 255 85 85 170 255", R, " "); split("0 255 255 255 170 85", G, " "); split("0 255 255 85 170 255", B, " ")
            split(size, wh, " "); W = wh[1] + 0
            split(rect, r, " "); X = r[1] + 0; Y = r[2] + 0; pw = r[3] + 0; ph = r[4] + 0
        }
        {
            x = (NR - 1) % W; y = int((NR - 1) / W)
            colour = ($1 + $2 + $3 == 0) ? "black" : classify($1, $2, $3)
            if (x < X || x >= X + pw || y < Y || y >= Y + ph) { if (colour != "black") border++; next }
            total[colour]++
            if (colour == "black" || colour == "blend") next
            row = int(int((y - Y) * 200 / ph) / 8); column = int(int((x - X) * 640 / pw) / 8)
            key = row " " colour
            count[key]++
            if (!(key in first) || column < first[key]) first[key] = column
            if (!(key in last) || column > last[key]) last[key] = column
        }
        END {
            for (key in count) print key, count[key], first[key], last[key]
            print "border", border + 0
            for (colour in total) print "total", colour, total[colour]
        }' | sort -n
}

# text_span ANALYSIS ROW COLOUR: "first last" columns of that colour in that row.
text_span() { awk -v r="$2" -v c="$3" '$1 == r && $2 == c { print $4, $5 }' "$1"; }

# cursor_lit SHOT.png ROW COLUMN W H: whether the cell's two bottom rows
# (where the cursor is) are lit.
cursor_lit() {
    local rect x y pw ph cx cy cw ch
    rect=$(picture_rect "$4" "$5") || fail "no layout for a window of $4x$5"
    read -r x y pw ph <<<"$rect"
    cx=$((x + $3 * 8 * pw / 640 + 2))
    cw=$((8 * pw / 640 - 4))
    cy=$((y + ($2 * 8 + 6) * ph / 200 + 1))
    ch=$((2 * ph / 200 - 2))
    convert "$1" -crop "${cw}x${ch}+${cx}+${cy}" txt:- |
        awk 'NR > 1 { rgb = $2; gsub(/[()]/, "", rgb); split(rgb, c, ","); if (c[1] + c[2] + c[3] > 300) lit++ }
             END { exit lit > 0 ? 0 : 1 }'
}

# The frames that zubzab-sim draws for the introduction (the cursor lit) and
# the title, as the window's pictures are to be compared with them.
"$sim" --keys 500:x --until 1500 --shot 100:"$work/sim-intro" --shot 1400:"$work/sim-title" >/dev/null 2>&1 ||
    fail "zubzab-sim could not draw the frames to compare with"
for frame in intro title; do
    convert "$work/sim-$frame.png" "$work/sim-$frame.ppm" || fail "cannot read zubzab-sim's $frame frame"
done

# picture_matches FRAME NAME [TOLERANCE]: the window, read back from the X
# server, is zubzab-sim's frame scaled to the window's size by the window's
# own layout and scaler, to the pixel (or within TOLERANCE steps).
picture_matches() {
    timeout 20 import -window "$window" -depth 8 "$work/$2.ppm" 2>>"$work/import.log" || return 1
    "$picture_check" "$work/sim-$1.ppm" "$work/$2.ppm" --tolerance "${3:-0}" >"$work/$2.check" 2>&1
}
# expect_picture FRAME NAME [TOLERANCE]: until it matches (the intro's cursor
# blinks, and zubzab-sim's is lit).
expect_picture() {
    local frame=$1 name=$2 tolerance=${3:-0}
    poll 'picture_matches "$frame" "$name" "$tolerance"' 10 ||
        fail "the window's picture ($2, $(window_size)) is not zubzab-sim's $1 frame scaled the window's way: $(cat "$work/$2.check")"
    say "$2: the window shows zubzab-sim's $1 frame at $(window_size), $(sed 's/.*: //' "$work/$2.check")"
}

# --- 1. Intro, keys, ESC ------------------------------------------------------
say "run 1: the introduction, a key, ESC"
launch
size=$(window_size)
[ "$size" = "960x720" ] || fail "the window opened at $size, not 960x720 (4:3)"

# intro_ok SHOT: the intro's first line, "ZubZab version 1.0" in white, on
# text row 1, columns 0..17, of a centred 4:3 picture.
intro_ok() {
    shot "$work/$1.png"
    analyse "$work/$1.png" >"$work/$1.txt"
    [ "$(text_span "$work/$1.txt" 1 white)" = "0 17" ] && grep -q '^border 0$' "$work/$1.txt"
}
poll 'intro_ok first' 20 || fail "the intro's \"ZubZab version 1.0\" (white, text row 1, columns 0..17) is not on the screen: $(cat "$work/first.txt")"
expect_picture intro intro-960x720
grep -q "renderer" "$work/stderr" && fail "the window surface was there, yet zubzab drew through the renderer: $(cat "$work/stderr")"

# resize W H: until the window has that size (without a window manager an
# early request can be lost in the window's own setting up).
resize() {
    local w=$1 h=$2
    poll '[ "$(window_size)" = "${w}x$h" ] || { xdo windowsize "$window" "$w" "$h"; sleep 0.3; false; }' 10 ||
        fail "could not resize the window to ${w}x$h (it is $(window_size))"
}

# Any window shape: the picture stays 4:3, centred, nothing outside it.
# (The window goes to the corner first, so that all of it is on the
# screen, where the X server can read it back.)
at_corner() { xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {exit x == 0 && y == 0 ? 0 : 1}'; }
poll 'at_corner || { xdo windowmove "$window" 0 0; sleep 0.2; false; }' 10 || fail "could not move the window to the corner"
resize 1400 900
poll 'intro_ok wide' 20 || fail "in a 1400x900 window the intro is not in a centred 4:3 picture: $(cat "$work/wide.txt")"

# Text is most legible at exactly twice the width of the text screen.
resize 1280 960
poll 'intro_ok intro' 20 || fail "in a 1280x960 window the intro is not in a centred 4:3 picture: $(cat "$work/intro.txt")"
prompt_row=7
read -r first last <<<"$(text_span "$work/intro.txt" "$prompt_row" cyan)"
[ "${first:-x}" = 0 ] && { [ "$last" = 35 ] || [ "$last" = 37 ]; } ||
    fail "the prompt \"Press a key to begin the game! . . . \" (cyan, row $prompt_row, columns 0..35) is not on the screen: $(cat "$work/intro.txt")"
[ -n "$(text_span "$work/intro.txt" 3 green)" ] || fail "the intro's light green line (row 3) is missing"
say "intro shown: white title on row 1, cyan prompt on row $prompt_row, 4:3 in 960x720, 1400x900 and 1280x960"

# The cursor blinks at the end of the prompt.
seen_on=0
seen_off=0
blink_seen() {
    shot "$work/blink.png"
    if cursor_lit "$work/blink.png" "$prompt_row" 37 1280 960; then seen_on=1; else seen_off=1; fi
    [ "$seen_on" = 1 ] && [ "$seen_off" = 1 ]
}
poll blink_seen 8 || fail "the cursor at row $prompt_row, column 37 does not blink (lit seen: $seen_on, dark seen: $seen_off)"
say "the cursor blinks"

poll '[ "$(xdo getwindowfocus 2>/dev/null)" = "$window" ] || { xdo windowfocus "$window"; false; }' 10 ||
    fail "could not give the window the keyboard"
# Any key leaves the intro for the title screen in graphics mode.
xdo key space
title_ok() {
    shot "$work/title.png"
    analyse "$work/title.png" >"$work/title.txt"
    [ -z "$(text_span "$work/title.txt" "$prompt_row" cyan)" ] || return 1
    awk '$1 == "total" && $2 != "black" && $2 != "blend" { lit += $3 } END { exit lit > 1000 ? 0 : 1 }' "$work/title.txt"
}
poll title_ok 20 || fail "after a key the title screen did not appear: $(cat "$work/title.txt")"
say "a key press led to the title screen"
expect_picture title title-1280x960
resize 1000 700
expect_picture title title-1000x700
resize 960 720
expect_picture title title-960x720

xdo key Escape
finish 10
[ "$status" = 0 ] || fail "ESC ended the program with status $status, not 0"
grep -q 'ZubZab version 1.0' "$work/stdout" || fail "the closing text is not on standard output"
grep -q 'Thank you, and have a nice day.' "$work/stdout" || fail "the closing notice is not on standard output"
if LC_ALL=C grep -q $'\x1b' "$work/stdout"; then fail "colour escapes went to standard output, which is no terminal"; fi
say "ESC ended the program with status 0 and the closing text on standard output"

# The title tune came out of the sound device.
[ -s "$work/sound.raw" ] || fail "nothing came out of the sound device"
audible=$(LC_ALL=C tr -d '\000' <"$work/sound.raw" | wc -c)
[ "$audible" -gt 0 ] || fail "the title tune made no sound"
say "sound came out ($(stat -c %s "$work/sound.raw") bytes, $audible not silent)"

# --- 2 and 3. Signals end the program at once, with status 0 ----------------
for signal in TERM INT; do
    say "run: SIG$signal"
    launch
    poll '[ -s "$work/sound.raw" ]' 10 || fail "the sound device did not start"
    kill -s "$signal" "$game_pid"
    start=$SECONDS
    finish 5
    [ "$status" = 0 ] || fail "SIG$signal ended the program with status $status, not 0"
    grep -q 'ZubZab version 1.0' "$work/stdout" || fail "after SIG$signal the text screen is not on standard output"
    say "SIG$signal ended the program within $((SECONDS - start)) s, status 0, text screen on standard output"
done

# --- 4. With a window manager: Alt+Enter and the close button ---------------
say "run: a window manager, Alt+Enter, the close button"
jwm >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
kill -0 "$wm_pid" 2>/dev/null || fail "the window manager (jwm) did not start"
launch
poll 'xdo windowactivate "$window" 2>/dev/null; [ "$(xdo getactivewindow 2>/dev/null)" = "$window" ]' 10 ||
    fail "the window manager did not give the window the keyboard"
poll 'intro_ok managed' 20 || fail "under a window manager the intro is not shown: $(cat "$work/managed.txt")"
screen=$(xdo getdisplaygeometry | tr ' ' x)
xdo key alt+Return
poll '[ "$(window_size)" = "$screen" ]' 10 || fail "Alt+Enter did not make the window full screen ($(window_size), the screen is $screen)"
# Enter was the window's: the program is still at its first prompt.
poll 'intro_ok full' 20 || fail "in full screen the intro is not in a centred 4:3 picture: $(cat "$work/full.txt")"
kill -0 "$game_pid" 2>/dev/null || fail "Alt+Enter ended the program"
expect_picture intro intro-full
xdo key x
expect_picture title title-full
xdo key alt+Return
poll '[ "$(window_size)" = 960x720 ]' 10 || fail "Alt+Enter again did not bring the window back to 960x720 ($(window_size))"
expect_picture title title-back
say "Alt+Enter toggled full screen ($screen) and back"
wmctrl -i -c "$window" || fail "could not ask the window manager to close the window"
finish 5
[ "$status" = 0 ] || fail "the close button ended the program with status $status, not 0"
grep -q 'ZubZab version 1.0' "$work/stdout" || fail "after the close button the text screen is not on standard output"
say "the close button ended the program, status 0, text screen on standard output"
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null

# --- 5. The renderer, where SDL is asked for its accelerated drawing -------
say "run: drawing through SDL's renderer"
launch SDL_FRAMEBUFFER_ACCELERATION=1
poll 'intro_ok renderer' 20 || fail "through the renderer the intro is not shown: $(cat "$work/renderer.txt")"
# (SDL's disk audio driver says its own CRITICAL lines.)
[ "$(grep -v '^CRITICAL' "$work/stderr" | grep -c .)" = 1 ] && grep -q "drawing through SDL's renderer" "$work/stderr" ||
    fail "the renderer was not announced in one line on standard error: $(cat "$work/stderr")"
# The renderer's smooth step is the software rasteriser's own; ours follows
# its arithmetic, so at 960x720 the two agree to the pixel.
expect_picture intro intro-renderer
xdo windowfocus "$window"
xdo key Escape
finish 10
[ "$status" = 0 ] || fail "through the renderer ESC ended the program with status $status, not 0"
say "the renderer stands in: one line on standard error, the same picture"

# --- 6. No display ------------------------------------------------------------
say "run: no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    timeout 20 "$zubzab" >"$work/stdout" 2>"$work/stderr" </dev/null
status=$?
[ "$status" = 124 ] && fail "without a display zubzab did not end (it ran on for 20 s)"
[ "$status" = 1 ] || fail "without a display the status was $status, not 1"
grep -q 'no display' "$work/stderr" || fail "without a display there was no clear message on standard error"
say "no display: status 1 and \"$(grep 'no display' "$work/stderr")\""

say "all passed"
