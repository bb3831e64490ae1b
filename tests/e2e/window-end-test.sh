#!/usr/bin/env bash
# zubzab's end, whatever stands at its standard output and whatever becomes
# of its window: standard output closed, a full pipe, a reader that has
# gone, the window destroyed from outside, the X connection cut. Each run
# ends on its own (SIGTERM, or the window's end) with status 0, in a few
# seconds, and the window is gone before the closing notice is written.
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

fail() {
    echo "window-end-test: FAIL: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- zubzab's standard error:" >&2; head -c 4000 "$work/stderr" >&2; }
    exit 1
}

cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    x_server_stop
    exec 7>&- 8>&- 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

[ -x "$zubzab" ] || fail "no program at $zubzab"
for tool in Xvfb xdotool xwininfo timeout; do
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

say "all passed"
