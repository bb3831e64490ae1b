# shellcheck shell=bash
# What the window's end-to-end tests share, sourced by them: a private
# virtual X server and waits that cannot hang. The sourcing script has a
# scratch directory in $work and its own fail MESSAGE.
#
#   x_server_start WIDTHxHEIGHT   starts Xvfb of that size and sets DISPLAY
#   x_server_stop                 ends it
#   poll 'CONDITION' SECONDS      true as soon as the condition holds
#   xdo ARGS...                   xdotool, given ten seconds at most

xvfb_pid=

poll() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

xdo() { timeout 10 xdotool "$@"; }

x_server_start() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    poll '[ -s "$work/display" ]' 15 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
}

x_server_stop() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}
