#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Recordings, replays and pauses from the outside: the real window in an X
# server, played with real key presses and recorded; zubzab-sim replays the
# recording, and the window's last picture, read back from the X server, is
# zubzab-sim's frame at the same virtual time, scaled the window's way, to
# the pixel. The window pauses on the Pause key and when it loses the
# keyboard: the picture stands still and the speaker is silent until a key.
#
#   tests/e2e/replay-test.sh PATH/TO/zubzab PATH/TO/zubzab-sim PATH/TO/zubzab-picture-check
set -uo pipefail

usage="usage: replay-test.sh PATH/TO/zubzab PATH/TO/zubzab-sim PATH/TO/zubzab-picture-check"
zubzab=${1:?$usage}
sim=${2:?$usage}
picture_check=${3:?$usage}

say() { echo "replay-test: $*"; }
work=$(mktemp -d)
# shellcheck source=tests/e2e/x-server.sh
source "$(dirname "$0")/x-server.sh"
game_pid=
other_pid=
window=

fail() {
    echo "replay-test: FAIL: $*" >&2
    keep=${TMPDIR:-/tmp}/zubzab-replay-test-failure
    rm -rf "$keep" && mkdir -p "$keep" && cp "$work"/*.ppm "$work"/*.png "$work"/*.keys "$work"/*.check "$keep"/ 2>/dev/null
    echo "replay-test: the pictures and recordings are kept in $keep" >&2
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
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
    x_server_stop
    wait 2>/dev/null
    [ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"; rm -rf "$work"
}
trap cleanup EXIT

for program in "$zubzab" "$sim" "$picture_check"; do
    [ -x "$program" ] || fail "no program at $program"
done
for tool in Xvfb xdotool xmessage import convert cmp awk; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

x_server_start 1920x1200
say "X server on $DISPLAY"

# launch ARGS...: zubzab with ARGS, its window found and given the keyboard.
launch() {
    rm -f "$work/sound.raw" "$work/stdout" "$work/stderr"
    env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
        "$zubzab" "$@" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    game_window 20 || fail "no window titled ZubZab appeared within 20 s"
    focus
}

focus() {
    poll '[ "$(xdo getwindowfocus 2>/dev/null)" = "$window" ] || { xdo windowfocus "$window"; false; }' 10 ||
        fail "could not give the window the keyboard"
}

# finish SECONDS: waits for the program's end; its status in $status.
finish() {
    game_end "$1" || fail "zubzab did not end within $1 s"
}

title() { xdo getwindowname "$window" 2>/dev/null; }
expect_title() {
    local wanted=$1
    poll '[ "$(title)" = "$wanted" ]' 10 || fail "the window's title is \"$(title)\", not \"$wanted\""
}

grab() { timeout 20 import -window "$window" -depth 8 "$work/$1.ppm" 2>>"$work/import.log" || fail "could not grab the window"; }

# sound_bytes: how much the sound device has taken so far.
sound_bytes() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }
# audible FROM TO: the bytes of the sound between those offsets that are
# not silence.
audible() { tail -c +"$(($1 + 1))" "$work/sound.raw" | head -c "$(($2 - $1))" | LC_ALL=C tr -d '\000' | wc -c; }

# paused_still NAME: the picture stands still and no sound comes out for a
# second; the last picture is NAME.ppm.
paused_still() {
    sleep 0.3  # what was on its way to the sound card has played
    grab "$1-before"
    local from
    from=$(sound_bytes)
    sleep 1
    grab "$1"
    local to
    to=$(sound_bytes)
    cmp -s "$work/$1-before.ppm" "$work/$1.ppm" || fail "$1: the picture moved while the game was paused"
    [ "$to" -gt "$((from + 48000))" ] || fail "$1: the sound card took only $((to - from)) bytes in a second"
    local loud
    loud=$(audible "$from" "$to")
    [ "$loud" = 0 ] || fail "$1: $loud bytes of sound came out while the game was paused"
}

# switch_away: another window takes the keyboard.
switch_away() {
    if [ -z "$other_pid" ]; then
        xmessage -title other -geometry +1650+1120 "another window" 2>/dev/null &
        other_pid=$!
    fi
    poll 'other=$(xdo search --onlyvisible --name "^other$" 2>/dev/null | head -1); [ -n "$other" ]' 10 ||
        fail "the other window did not appear"
    poll '[ "$(xdo getwindowfocus 2>/dev/null)" = "$other" ] || { xdo windowfocus "$other"; false; }' 10 ||
        fail "could not give the other window the keyboard"
}

# recorded_end FILE: the virtual time at which the recorded session ended.
recorded_end() { sed -n 's/^# the session ended at \([0-9]*\) ms$/\1/p' "$1"; }

# same_as_sim KEYS T NAME: the window's picture NAME.ppm is zubzab-sim's
# frame at virtual time T of a replay of KEYS, scaled the window's way.
same_as_sim() {
    "$sim" --keys-file "$1" --until "$(($2 + 1))" --shot "$2:$work/$3-sim" >"$work/$3-sim.log" 2>&1 ||
        fail "zubzab-sim could not replay $1: $(cat "$work/$3-sim.log")"
    convert "$work/$3-sim.png" "$work/$3-sim.ppm" || fail "cannot read zubzab-sim's frame at $2 ms"
    "$picture_check" "$work/$3-sim.ppm" "$work/$3.ppm" >"$work/$3.check" 2>&1 ||
        fail "$3: the window's last picture is not zubzab-sim's frame at $2 ms of the recording: $(cat "$work/$3.check")"
    say "$3: the window's last picture is zubzab-sim's frame at $2 ms, $(sed 's/.*: //' "$work/$3.check")"
}

# --- 1. A game played for half a minute, recorded and replayed ------------
say "run 1: the title, a game with turns and lost balls, ESC, another game, a pause by switching away"
launch --record "$work/played.keys"
sleep 1
xdo key space
sleep 2
xdo key x
start=$SECONDS
turn=Left
while [ $((SECONDS - start)) -lt 30 ]; do
    sleep 1.3
    xdo key "$turn"
    if [ "$turn" = Left ]; then turn=Right; else turn=Left; fi
    # Half way the game is given up for the title, and another begins.
    if [ -z "${abandoned:-}" ] && [ $((SECONDS - start)) -ge 16 ]; then
        abandoned=1
        xdo key Escape
        sleep 1.5
        xdo key x
    fi
done
switch_away
expect_title "ZubZab (paused)"
paused_still played-end
kill -TERM "$game_pid"
finish 5
[ "$status" = 0 ] || fail "SIGTERM ended the recording session with status $status, not 0"

[ -s "$work/played.keys" ] || fail "no recording was written"
head -1 "$work/played.keys" | grep -q '^# ZubZab: the keys of a game in the window' ||
    fail "the recording does not begin with a line that says what it is: $(head -1 "$work/played.keys")"
end=$(recorded_end "$work/played.keys")
[ -n "$end" ] || fail "the recording does not say when the session ended"
[ "$end" -ge 30000 ] || fail "the session lasted $end ms of game time, less than 30 s"
grep -qi pause "$work/played.keys" && fail "the pause left a trace in the recording"
"$sim" --keys-file "$work/played.keys" --until "$end" --trace "$work/played.trace" >/dev/null 2>&1 ||
    fail "zubzab-sim could not replay the recording"
awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
       if (v["lives"] + 0 < lives && v["lives"] + 0 > 0) lost++
       split(v["paddle"], p, ","); if (seen && v["right"] != right && p[1] > 12 && p[1] < 288) turns++
       lives = v["lives"] + 0; right = v["right"]; seen = 1 }
     END { print lost + 0, turns + 0 }' "$work/played.trace" >"$work/played.summary"
read -r lost turns <"$work/played.summary"
[ "$lost" -ge 1 ] || fail "the replayed game lost no ball"
[ "$turns" -ge 3 ] || fail "the replayed game has $turns turns of the paddle by key, not 3 or more"
same_as_sim "$work/played.keys" "$end" played-end
say "a game of $end ms with $turns turns and $lost lost balls, recorded and replayed to the pixel"

# --- 2. Keys while the fanfare plays and the level is drawn; the Pause key --
say "run 2: switching away on the title, keys through the fanfare and the level's drawing, the Pause key"
launch --record "$work/burst.keys"
sleep 1
xdo key space
sleep 1.5
switch_away
expect_title "ZubZab (paused)"
paused_still title-paused
# Back in the window, a key ends the pause, and is not the game's: the
# title stays.
focus
[ "$(title)" = "ZubZab (paused)" ] || fail "coming back to the window ended the pause without a key"
xdo key a
expect_title "ZubZab"
sleep 1
grab title-after
cmp -s "$work/title-paused.ppm" "$work/title-after.ppm" || fail "the key that ended the pause started a game"
from=$(sound_bytes)
sleep 0.5
[ "$(audible "$from" "$(sound_bytes)")" -gt 0 ] || fail "the title's tune did not come back after the pause"
# The fanfare reads no keys, and the level is drawn without a delay: 60
# codes over 1.5 s overfill the buffer and come while both happen.
xdo key x
xdo key --delay 25 $(for i in $(seq 30); do printf 'Left Right '; done)
sleep 2
xdo key Pause
expect_title "ZubZab (paused)"
paused_still burst-end
kill -TERM "$game_pid"
finish 5
[ "$status" = 0 ] || fail "SIGTERM ended the session with status $status, not 0"
grep -q ':a$' "$work/burst.keys" && fail "the key that ended the pause is in the recording"
end=$(recorded_end "$work/burst.keys")
x_at=$(sed -n 's/^\([0-9]*\):x$/\1/p' "$work/burst.keys")
[ -n "$end" ] && [ -n "$x_at" ] || fail "the recording lacks its x or its end: $(cat "$work/burst.keys")"
during=$(awk -F: -v x="$x_at" '$1 > x && $1 <= x + 900 { n++ } END { print n + 0 }' "$work/burst.keys")
[ "$during" -gt 15 ] || fail "only $during keys came during the fanfare, too few to overfill the buffer"
same_as_sim "$work/burst.keys" "$end" burst-end
say "$during keys during the fanfare, more during the drawing; replayed to the pixel"

# --- 3. The recording played back in the window ------------------------------
say "run 3: the recording played back in the window, with its sound"
# It ends in a pause with no key after it: the window stands still there.
{ grep -v '^# the session ended' "$work/burst.keys"; echo "$end:pause"; } >"$work/replay.keys"
launch --replay "$work/replay.keys"
# Typed keys are not the replay's.
xdo key --delay 200 x Left Right y
poll '[ "$(title)" = "ZubZab (paused)" ]' $((end / 1000 + 20)) || fail "the replay did not reach its end"
grab replay-end
same_as_sim "$work/replay.keys" "$end" replay-end
[ "$(audible 0 "$(sound_bytes)")" -gt 0 ] || fail "the replay made no sound"
xdo key Escape
finish 5
[ "$status" = 0 ] || fail "ESC ended the replay with status $status, not 0"
say "the replay showed the recorded game to its end, with sound; ESC ended it"

# --- 4. However the program ends, the recording is written ----------------
say "run 4: the recording at every end, and one that cannot be kept"
# ends_with HOW: ends the program that way.
ends_with() {
    case $1 in
        esc) xdo key Escape ;;
        sigint) kill -INT "$game_pid" ;;
        destroyed) xdo windowclose "$window" ;;
    esac
}
for how in esc sigint destroyed; do
    launch --record "$work/$how.keys"
    sleep 0.5
    xdo key x
    sleep 0.5
    ends_with "$how"
    finish 10
    [ "$status" = 0 ] || fail "ended by $how, the status was $status, not 0"
    grep -q '^[0-9]*:x$' "$work/$how.keys" || fail "ended by $how, the recording lacks its key: $(cat "$work/$how.keys")"
    [ -n "$(recorded_end "$work/$how.keys")" ] || fail "ended by $how, the recording is cut short"
done
# A place that takes no file is refused before the window opens (the
# window-end test has the cases); a device that fails the write is known
# only at the end: one warning, and a failure status.
launch --record /dev/full
xdo key Escape
finish 10
[ "$status" = 1 ] || fail "with a recording that cannot be kept the status was $status, not 1"
warnings=$(grep -c 'recording was not kept' "$work/stderr")
[ "$warnings" = 1 ] || fail "$warnings warnings about the recording, not one: $(cat "$work/stderr")"
grep -q 'Thank you, and have a nice day.' "$work/stdout" || fail "the closing notice did not come"
say "written at ESC, SIGINT and a destroyed window; not kept: one warning, status 1: $(grep 'recording was not kept' "$work/stderr")"

say "all passed"
