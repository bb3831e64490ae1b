# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the window's end-to-end tests share, sourced by them: a private
# virtual X server and waits that cannot hang. The sourcing script has a
# scratch directory in $work and its own fail MESSAGE.
#
#   x_server_start WIDTHxHEIGHT   starts Xvfb of that size and sets DISPLAY
#   x_server_stop                 ends it
#   poll 'CONDITION' SECONDS      true as soon as the condition holds
#   xdo ARGS...                   xdotool, given ten seconds at most
#   game_window SECONDS           the visible window titled ZubZab of $game_pid, in
#                                 $window; false if none came or the program ended first
#   game_end SECONDS              waits for $game_pid to end, its exit status in
#                                 $status; false if it did not end in time

xvfb_pid=

poll() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

xdo() { timeout 10 xdotool "$@"; }

# -noreset: by default the server resets when its last client leaves, and a
# program that connects during the reset is refused ("x11 not available").
x_server_start() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    poll '[ -s "$work/display" ]' 15 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
}

x_server_stop() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}

game_window() {
    window=
    poll 'window=$(xdo search --onlyvisible --pid "$game_pid" --name "^ZubZab$" 2>/dev/null | head -1);
          [ -n "$window" ] || ! kill -0 "$game_pid" 2>/dev/null' "$1"
    [ -n "$window" ]
}

game_end() {
    poll '! kill -0 "$game_pid" 2>/dev/null' "$1" || return 1
    wait "$game_pid"
    status=$?
    game_pid=
}
