#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zubzab's end, whatever stands at its standard output and whatever becomes
# of its window: standard output closed, a full pipe, a reader that has
# gone, the window destroyed from outside, the X connection cut. Each run
# ends on its own (SIGTERM, or the window's end) with status 0, in a few
# seconds, and the window is gone before the closing notice is written.
# Then the recording at every signal that ends the program, a recording
# that cannot be kept at the end, and the window destroyed from outside
# under a window manager, many times over.
#
#   tests/e2e/window-end-test.sh PATH/TO/zubzab
set -uo pipefail

zubzab=${1:?usage: window-end-test.sh PATH/TO/zubzab}

say() { echo "window-end-test: $*"; }
work=$(mktemp -d)
# shellcheck source=tests/e2e/x-server.sh
source "$(dirname "$0")/x-server.sh"
game_pid=
window=
wm_pid=

fail() {
    echo "window-end-test: FAIL: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- zubzab's standard error:" >&2; head -c 4000 "$work/stderr" >&2; }
    exit 1
}

cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    x_server_stop
    exec 7>&- 8>&- 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

[ -x "$zubzab" ] || fail "no program at $zubzab"
for tool in Xvfb jwm xdotool xwininfo timeout; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

x_server_start 1280x1024
say "X server on $DISPLAY"

# The program has been started in the background as $game_pid: its window.
find_window() {
    game_window 20 || fail "$1: no window appeared within 20 s (or zubzab ended first)"
}

# finish WHAT SECONDS: the program's end; its status in $status.
finish() {
    game_end "$2" || fail "$1: zubzab did not end within $2 s"
    [ "$status" = 0 ] || fail "$1: zubzab ended with status $status, not 0"
}

shown() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }

run_env=(env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy)

# --- 1. Standard output closed ----------------------------------------------
what="standard output closed"
"${run_env[@]}" "$zubzab" >&- 2>"$work/stderr" &
game_pid=$!
find_window "$what"
kill -TERM "$game_pid"
finish "$what" 5
say "$what: SIGTERM ended it, status 0"

# --- 2. A full pipe ---------------------------------------------------------
# A reader that holds the pipe and never reads, and 64 KiB already in it.
what="a full pipe on standard output"
mkfifo "$work/full"
exec 7<>"$work/full"
head -c 65536 /dev/zero >"$work/full"
"${run_env[@]}" "$zubzab" >"$work/full" 2>"$work/stderr" &
game_pid=$!
find_window "$what"
kill -TERM "$game_pid"
# The window goes first; the program waits a little for the pipe, then ends.
poll '! shown || ! kill -0 "$game_pid" 2>/dev/null' 5 || fail "$what: the window stayed on the screen"
kill -0 "$game_pid" 2>/dev/null || fail "$what: zubzab ended at once, without trying to write the notice"
finish "$what" 8
exec 7>&-
say "$what: the window closed at once, the program ended in time, status 0"

# --- 3. A reader that has gone ----------------------------------------------
what="a reader of standard output that has gone"
mkfifo "$work/gone"
"${run_env[@]}" "$zubzab" >"$work/gone" 2>"$work/stderr" &
game_pid=$!
exec 8<"$work/gone"
exec 8<&-
find_window "$what"
kill -TERM "$game_pid"
finish "$what" 5
say "$what: status 0, not a broken pipe's"

# --- 4 and 5. The window destroyed, the connection cut ----------------------
for how in windowclose windowkill; do
    what="xdotool $how"
    "${run_env[@]}" "$zubzab" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    find_window "$what"
    sleep 0.5
    xdo "$how" "$window" || fail "$what: xdotool failed"
    finish "$what" 5
    grep -q 'ZubZab version 1.0' "$work/stdout" || fail "$what: the text screen is not on standard output"
    if grep -q 'X Error\|X connection' "$work/stderr"; then fail "$what: an X error was reported"; fi
    say "$what: ended as the close button does, status 0 and the text screen on standard output"
done

# --- 6. The recording at every signal that ends the program -----------------
# Each ends the run as the close button does: the recording with its key
# and its end, and no part file beside it. SIGPIPE is ignored: a reader
# that has gone fails a write and ends nothing.
# part_files: the recordings' unfinished files in $work, if any.
part_files() { find "$work" -maxdepth 1 -name '*.part-*' -printf '%f '; }
# record_run SIGNAL: a session with --record, a key typed, then the signal.
record_run() {
    rm -f "$work/rec.keys"
    "${run_env[@]}" "$zubzab" --record "$work/rec.keys" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    find_window "$1"
    xdo windowfocus "$window"
    sleep 0.5
    xdo key x
    # Time for the game to read the key, on a busy machine too.
    sleep 1
    kill -s "$1" "$game_pid"
}
for signal in HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PWR RTMIN RTMAX; do
    what="SIG$signal"
    record_run "$signal"
    finish "$what" 10
    grep -q '^[0-9]*:x$' "$work/rec.keys" 2>/dev/null || fail "$what: the recording lacks its key: $(cat "$work/rec.keys" 2>&1)"
    grep -q 'session ended at' "$work/rec.keys" || fail "$what: the recording is cut short"
    [ -z "$(part_files)" ] || fail "$what: left $(part_files)"
done
say "HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PWR RTMIN RTMAX: each kept the recording, no part file"
record_run PIPE
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "SIGPIPE ended zubzab"
kill -TERM "$game_pid"
finish "SIGPIPE, then SIGTERM" 10
say "SIGPIPE: ignored"

# --- 7. A recording that cannot be kept at the end --------------------------
# What a device says is known only when the keys come: one warning, status
# 1, no part file. A disk that takes nothing more is found at the start,
# before any window: status 2. A FIFO whose reader takes nothing holds the
# end no longer than the closing notice would, and a second signal ends
# the wait at once.
# kept_nowhere WHAT: the run has ended; its status and messages.
kept_nowhere() {
    game_end 10 || fail "$1: zubzab did not end within 10 s"
    [ -z "$reader_pid" ] || wait "$reader_pid"
    [ "$status" = 1 ] || fail "$1: the status was $status, not 1"
    [ "$(grep -c 'the recording was not kept' "$work/stderr")" = 1 ] || fail "$1: not one warning"
    [ -z "$(part_files)" ] || fail "$1: left $(part_files)"
    say "$1: $(grep 'not kept' "$work/stderr")"
}
reader_pid=
"${run_env[@]}" "$zubzab" --record /dev/full >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
find_window "/dev/full"
xdo windowfocus "$window"
xdo key Escape
kept_nowhere "--record /dev/full"
# No file may grow under the limit: standard error goes through a pipe.
mkfifo "$work/errors"
cat "$work/errors" >"$work/stderr" &
reader_pid=$!
(ulimit -f 0 && exec "${run_env[@]}" "$zubzab" --record "$work/limited.keys" >/dev/null 2>"$work/errors") &
game_pid=$!
game_end 10 || fail "ulimit -f 0: zubzab did not end within 10 s"
wait "$reader_pid"
[ "$status" = 2 ] || fail "ulimit -f 0: the status was $status, not 2"
grep -q '^zubzab: --record: ".*limited.keys" cannot be written: File too large' "$work/stderr" ||
    fail "ulimit -f 0: not refused at the start: $(cat "$work/stderr")"
[ ! -e "$work/limited.keys" ] && [ -z "$(part_files)" ] || fail "ulimit -f 0: a file was left"
say "ulimit -f 0: refused before any window, status 2: $(cat "$work/stderr")"
# A reader that holds the FIFO and never reads, and 64 KiB already in it.
mkfifo "$work/stuck.fifo"
exec 7<>"$work/stuck.fifo"
head -c 65536 /dev/zero >"$work/stuck.fifo"
for signals in "TERM" "TERM TERM"; do
    what="--record to a FIFO that takes nothing, SIG${signals// / then SIG}"
    reader_pid=
    "${run_env[@]}" "$zubzab" --record "$work/stuck.fifo" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    find_window "$what"
    for signal in $signals; do
        kill -s "$signal" "$game_pid"
        sleep 1
    done
    kept_nowhere "$what"
    if [ "$signals" = TERM ]; then
        grep -q 'cannot be written: it took nothing for 2 s' "$work/stderr" || fail "$what: $(cat "$work/stderr")"
    else
        grep -q 'cannot be written: given up when asked again to end' "$work/stderr" || fail "$what: $(cat "$work/stderr")"
    fi
done
exec 7>&-

# --- 7b. A frozen X server -------------------------------------------------
# Every call into a stopped server waits for it: SIGTERM still ends the
# session in a few seconds, with the recording kept, while the server
# stands still; the server goes on afterwards.
what="SIGTERM with the X server stopped"
rm -f "$work/rec.keys"
"${run_env[@]}" "$zubzab" --record "$work/rec.keys" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
find_window "$what"
xdo windowfocus "$window"
sleep 0.5
xdo key x
sleep 1
kill -STOP "$xvfb_pid"
kill -TERM "$game_pid"
if ! game_end 15; then
    kill -CONT "$xvfb_pid"
    fail "$what: zubzab did not end within 15 s"
fi
kill -CONT "$xvfb_pid"
[ "$status" = 0 ] || fail "$what: the status was $status, not 0"
grep -q '^[0-9]*:x$' "$work/rec.keys" 2>/dev/null || fail "$what: the recording lacks its key: $(cat "$work/rec.keys" 2>&1)"
grep -q 'session ended at' "$work/rec.keys" || fail "$what: the recording is cut short"
[ -z "$(part_files)" ] || fail "$what: left $(part_files)"
say "$what: ended with status 0, the recording kept: $(grep -v '^zubzab: no sound' "$work/stderr" | head -1)"

# --- 8. The window destroyed from outside under a window manager ------------
# As often as it takes to meet an unlucky order of the window manager's
# last words and the program's end.
jwm >/dev/null 2>&1 &
wm_pid=$!
sleep 1
kill -0 "$wm_pid" 2>/dev/null || fail "the window manager (jwm) did not start"
runs=20
for run in $(seq "$runs"); do
    what="xdotool windowclose under a window manager, run $run of $runs"
    "${run_env[@]}" "$zubzab" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    find_window "$what"
    sleep 0.5
    xdo windowclose "$window" || fail "$what: xdotool failed"
    finish "$what" 10
    grep -q 'ZubZab version 1.0' "$work/stdout" || fail "$what: the text screen is not on standard output"
done
say "xdotool windowclose under a window manager: ended $runs times of $runs, status 0"

say "all passed"
