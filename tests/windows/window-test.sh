#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zubzab.exe under wine, in a real X server: its picture is zubzab-sim's
# frame scaled the window's way, it takes keys from xdotool, pauses when it
# loses the keyboard, and ends on the window manager's close request with
# status 0, the closing notice on standard output and its recording kept,
# in a folder whose name no ANSI code page holds; the native zubzab-sim
# replays that recording to the window's last picture.
#
#   window-test.sh WINE_RUN ZUBZAB_EXE NATIVE_ZUBZAB_SIM PICTURE_CHECK
set -uo pipefail
usage="usage: window-test.sh WINE_RUN ZUBZAB_EXE NATIVE_ZUBZAB_SIM PICTURE_CHECK"
wine_run=${1:?$usage}
exe=${2:?$usage}
sim=${3:?$usage}
picture_check=${4:?$usage}

say() { echo "windows-window-test: $*"; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zubzab-windows-window.XXXXXX")
# shellcheck source=tests/e2e/x-server.sh
source "$(dirname "$0")/../e2e/x-server.sh"
game_pid=
other_pid=
wm_pid=
window=

fail() {
    echo "windows-window-test: FAIL: $*" >&2
    keep=${TMPDIR:-/tmp}/zubzab-windows-window-failure
    rm -rf "$keep" && mkdir -p "$keep" && cp "$work"/*.ppm "$work"/*.keys "$work"/*.check "$keep"/ 2>/dev/null
    echo "windows-window-test: the pictures and the recording are kept in $keep" >&2
    for f in stdout stderr; do
        [ -s "$work/$f" ] && { echo "--- zubzab.exe's $f:" >&2; head -c 4000 "$work/$f" >&2; }
    done
    exit 1
}
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    for pid in "$other_pid" "$wm_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
    x_server_stop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for program in "$wine_run" "$exe" "$sim" "$picture_check"; do
    [ -x "$program" ] || [ -f "$program" ] || fail "no program at $program"
done
for tool in Xvfb jwm wmctrl xdotool xmessage import convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --test installs it)"
done

x_server_start 1600x1000
jwm >/dev/null 2>&1 &
wm_pid=$!
say "X server on $DISPLAY"

# The frames to compare with: the introduction (its cursor lit) and the title.
"$sim" --keys 500:x --until 1500 --shot 100:"$work/sim-intro" --shot 1400:"$work/sim-title" >/dev/null 2>&1 ||
    fail "zubzab-sim could not draw the frames to compare with"
for frame in intro title; do convert "$work/sim-$frame.png" "$work/sim-$frame.ppm"; done

grab() { timeout 20 import -window "$window" -depth 8 "$work/$1.ppm" 2>>"$work/import.log"; }
# expect_picture FRAME NAME: until the window shows zubzab-sim's frame, to the pixel.
expect_picture() {
    local frame=$1 name=$2
    poll 'grab "$name" && "$picture_check" "$work/sim-$frame.ppm" "$work/$name.ppm" >"$work/$name.check" 2>&1' 20 ||
        fail "the window's picture is not zubzab-sim's $1 frame scaled the window's way: $(cat "$work/$2.check")"
    say "$2: the window shows zubzab-sim's $1 frame, $(sed 's/.*: //' "$work/$2.check")"
}
focus() {
    poll '[ "$(xdo getwindowfocus 2>/dev/null)" = "$window" ] || { xdo windowfocus "$window"; false; }' 10 ||
        fail "could not give the window the keyboard"
}

# wine's desktop belongs to the prefix's wineserver: one left from programs
# run without a display has none to open windows on, so it goes first.
"$wine_run" --wineserver -k 2>/dev/null
"$wine_run" --wineserver -w 2>/dev/null
# wine starts in the folder of the recording, which it reaches as a drive;
# it reads the command line in UTF-8.
folder=ünïcödé-日本語
mkdir "$work/$folder"
(cd "$work" && exec env LC_ALL=C.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw "$wine_run" "$exe" \
    --record "$folder/game.keys" \
    >"$work/stdout" 2>"$work/stderr") &
game_pid=$!
game_window 60 || fail "no window titled ZubZab appeared within 60 s"
say "zubzab.exe's window is open: $(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
focus
expect_picture intro intro
xdo key --window "$window" x
expect_picture title title

# A game: a key starts it, the arrows turn the paddle.
xdo key --window "$window" space
sleep 2
for key in Left Right Left; do
    xdo key --window "$window" "$key"
    sleep 0.7
done

# Another window takes the keyboard: the game pauses, the picture stands still.
xmessage -title other -geometry +1300+900 "another window" 2>/dev/null &
other_pid=$!
poll 'other=$(xdo search --onlyvisible --name "^other$" 2>/dev/null | head -1); [ -n "$other" ]' 10 ||
    fail "the other window did not appear"
poll '[ "$(xdo getwindowfocus 2>/dev/null)" = "$other" ] || { xdo windowfocus "$other"; false; }' 10 ||
    fail "could not give the other window the keyboard"
poll '[ "$(xdo getwindowname "$window")" = "ZubZab (paused)" ]' 10 ||
    fail "the window's title is \"$(xdo getwindowname "$window")\", not \"ZubZab (paused)\""
sleep 0.5
grab paused-before || fail "could not grab the paused window"
sleep 1
grab paused || fail "could not grab the paused window"
cmp -s "$work/paused-before.ppm" "$work/paused.ppm" || fail "the picture moved while the game was paused"
say "losing the keyboard paused the game: the title says so and the picture stands still"

# The window manager's close request ends it.
wmctrl -i -c "$window" || fail "could not ask the window manager to close the window"
game_end 30 || fail "zubzab.exe did not end within 30 s of the close request"
[ "$status" = 0 ] || fail "the close request ended zubzab.exe with status $status, not 0"
grep -q 'ZubZab version 1.0' "$work/stdout" || fail "the closing notice is not on standard output"
[ -s "$work/sound.raw" ] || fail "no sound reached the sound device"
say "the close request ended it with status 0, the closing notice on standard output"

# The recording, replayed natively, ends on the window's last picture.
[ -s "$work/$folder/game.keys" ] || fail "the recording $folder/game.keys was not kept: $(ls -A "$work" "$work/$folder")"
mv "$work/$folder/game.keys" "$work/game.keys"
end=$(sed -n 's/^# the session ended at \([0-9]*\) ms$/\1/p' "$work/game.keys")
[ -n "$end" ] || fail "the recording does not say when the session ended: $(tail -n 3 "$work/game.keys")"
grep -q ':left' "$work/game.keys" || fail "the recording holds no Left key: $(cat "$work/game.keys")"
"$sim" --keys-file "$work/game.keys" --until "$((end + 1))" --shot "$end:$work/sim-end" >"$work/sim-end.log" 2>&1 ||
    fail "zubzab-sim could not replay the recording: $(cat "$work/sim-end.log")"
convert "$work/sim-end.png" "$work/sim-end.ppm"
"$picture_check" "$work/sim-end.ppm" "$work/paused.ppm" >"$work/end.check" 2>&1 ||
    fail "the window's last picture is not zubzab-sim's frame at $end ms of the recording: $(cat "$work/end.check")"
say "the recording ($(grep -vc '^#' "$work/game.keys") lines) replays natively to the window's last picture at $end ms, $(sed 's/.*: //' "$work/end.check")"
echo "windows-window-test: 1 passed, 0 failed"
