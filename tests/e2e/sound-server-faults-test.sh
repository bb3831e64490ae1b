#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zubzab against a sound server that fails it, as desktops' servers do:
#
#   frozen    the server stops answering (SIGSTOP), before the game starts
#             or while it plays; the window must still take the introduction's
#             key, end within a few seconds on ESC, on the window's closing
#             and on SIGTERM, write its recording with the key in it, and
#             say once that the sound card did not answer;
#   restarted the server ends and comes back while the tune plays, on
#             PulseAudio, and where it is installed on PipeWire (with its
#             session manager and pulse service) through SDL's PipeWire
#             driver, which tells nothing of a server gone; the game must
#             say so once, and its stream must be back on the server, and
#             sounding, within a few seconds;
#   run dry   where PipeWire is installed: the game's blocks come too late
#             for its server once; the stream must be opened again with
#             blocks of 1024 instead of 512, and nothing said.
#
#   tests/e2e/sound-server-faults-test.sh ZUBZAB
set -uo pipefail

zubzab=${1:?usage: sound-server-faults-test.sh ZUBZAB}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/sound-server.sh
source "$here/sound-server.sh"
work=$(mktemp -d)
# shellcheck source=tests/e2e/x-server.sh
source "$here/x-server.sh"

say() { echo "sound-server-faults-test: $*"; }
fail() {
    echo "sound-server-faults-test: FAIL: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- zubzab's standard error:" >&2; tail -n 20 "$work/stderr" >&2; }
    exit 1
}
cleanup() {
    [ -n "${game_pid:-}" ] && kill -KILL "$game_pid" 2>/dev/null
    sound_server_freeze CONT
    sound_server_stop
    x_server_stop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

[ -x "$zubzab" ] || fail "no program at $zubzab"
for tool in Xvfb xdotool awk; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --test)"; done
sound_server_available pulseaudio || fail "PulseAudio (pulseaudio, pactl, parec) is missing (scripts/install-deps --test)"
x_server_start 640x480
unset WAYLAND_DISPLAY

# The longest an end may take with the server frozen: the card's bound
# (2 s) and room for a busy machine. Frozen, today's SDL waits for ever.
EndBound=8

# The game through SDL's $driver driver ("default": the one it takes
# itself). A sound card left inside a call keeps what it holds to the end:
# in a sanitizer's build that is no leak to report.
driver=pulseaudio
start_game() {
    sound_driver_env "$driver"
    env "${SOUND_DRIVER_ENV[@]}" SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$zubzab" "$@" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    if ! game_window 20; then
        kill -0 "$game_pid" 2>/dev/null && fail "$what: no window titled ZubZab appeared"
        wait "$game_pid"
        fail "$what: zubzab ended with status $? before its window appeared"
    fi
    # A window without the keyboard is paused, and the key that ends a
    # pause is not the game's: the keys wait until it has the focus.
    poll '[ "$(xdo getwindowfocus 2>/dev/null)" = "$window" ] || { xdo windowfocus "$window"; false; }' 10 ||
        fail "$what: the window did not get the keyboard"
}

# end HOW: ends the game by ESC on the title, by closing its window, or by
# SIGTERM, and waits at most EndBound for it.
end_game() {
    case $1 in
        esc) xdo key --window "$window" Escape ;;
        close) xdo windowclose "$window" ;;
        term) kill -TERM "$game_pid" ;;
    esac
    game_end "$EndBound" || fail "$what: zubzab did not end within $EndBound s"
    [ "$status" = 0 ] || fail "$what: zubzab ended with status $status"
}

for when in start play; do
    for how in esc close term; do
        what="frozen at $when, ended by $how"
        sound_server_start pulseaudio || fail "could not start PulseAudio"
        [ "$when" = start ] && sound_server_freeze STOP
        rm -f "$work/r.keys"
        # The last case's Escape must not be down still when the next
        # window gets the keyboard: the window would take it as pressed.
        xdo keyup Escape 2>/dev/null
        start_game --record "$work/r.keys"
        # The introduction takes its key, and the title's tune plays a little.
        sleep 1
        xdo key x
        sleep 1.5
        [ "$when" = play ] && { sound_server_freeze STOP; sleep 1; }
        # A card frozen from the start is given up on its own, once its bound
        # has passed: on a busy machine that may be after the keys above.
        [ "$when" = start ] && { poll 'grep -q "did not answer" "$work/stderr"' 10 ||
            fail "$what: no warning that the sound card did not answer"; }
        end_game "$how"
        [ -s "$work/r.keys" ] || fail "$what: the recording was not written"
        grep -qE '^[0-9]+:x$' "$work/r.keys" || fail "$what: the introduction's key is not in the recording: $(cat "$work/r.keys")"
        warnings=$(grep -c 'did not answer' "$work/stderr")
        [ "$warnings" = 1 ] || fail "$what: $warnings warnings that the sound card did not answer, not one"
        sound_server_freeze CONT
        sound_server_stop
        say "$what: ended in time, the recording written, one warning"
    done
done

# The game's stream on the server, as KIND's server lists it: through
# SDL's PulseAudio driver on PulseAudio, through its PipeWire driver (the
# game's own choice there) on PipeWire.
game_stream() {
    case $1 in
        pulseaudio) pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "ZubZab"' ;;
        pipewire) pactl list sink-inputs 2>/dev/null | grep -q 'node.name = "PC speaker"' ;;
    esac
}
for kind in pulseaudio pipewire; do
    what="$kind restarted while the tune plays"
    sound_server_available "$kind" || { say "$what: skipped, $kind is not installed"; continue; }
    driver=pulseaudio
    [ "$kind" = pipewire ] && driver=default
    sound_server_start "$kind" || fail "could not start $kind"
    xdo keyup Escape 2>/dev/null
    start_game
    sleep 2.5
    xdo key x
    poll 'game_stream "$kind"' 10 || fail "$what: no stream of the game on the server before the restart"
    sleep 2
    sound_server_restart || fail "$what: $kind did not come back"
    # The stream on the new server, within a few seconds.
    poll 'game_stream "$kind"' 10 || fail "$what: no stream of the game on the server 10 s after its return"
    sound_server_record "$work/after.raw"
    sleep 2
    kill -INT "$SOUND_RECORDER"; wait "$SOUND_RECORDER" 2>/dev/null; SOUND_RECORDER=
    loud=$(od -An -td2 -w2 -v "$work/after.raw" | awk '$1 > 2000 || $1 < -2000 { n++ } END { print n + 0 }')
    [ "$loud" -gt 4800 ] || fail "$what: the stream is back but silent ($loud loud samples in 2 s)"
    end_game esc
    warnings=$(grep -c 'sound server went away' "$work/stderr")
    [ "$warnings" = 1 ] || fail "$what: $warnings warnings that the server went away, not one"
    sound_server_stop
    say "$what: one warning, the sound back within a few seconds"
done

# The block that the stream asks PipeWire for, in samples.
stream_block() { pactl list sink-inputs 2>/dev/null | sed -n 's|.*node.latency = "\([0-9]*\)/48000".*|\1|p'; }
if sound_server_available pipewire; then
    what="run dry through PipeWire"
    driver=default
    sound_server_start pipewire || fail "could not start PipeWire"
    xdo keyup Escape 2>/dev/null
    start_game
    sleep 1
    xdo key x
    poll '[ -n "$(stream_block)" ] || ! kill -0 "$game_pid" 2>/dev/null' 10
    kill -0 "$game_pid" 2>/dev/null || fail "$what: zubzab ended before its stream was seen"
    [ -n "$(stream_block)" ] || fail "$what: no stream of the game on the server"
    # A machine busy enough may have made it run dry already.
    if [ "$(stream_block)" = 512 ]; then
        # The game's process holds still for a moment: its blocks come too
        # late, and the server runs dry.
        sleep 2
        kill -STOP "$game_pid"
        sleep 0.05
        kill -CONT "$game_pid"
    fi
    poll '[ "$(stream_block)" = 1024 ]' 20 ||
        fail "$what: 20 s after running dry, the stream still asks for blocks of $(stream_block), not 1024"
    end_game esc
    grep -q 'zubzab:' "$work/stderr" && fail "$what: the game said: $(cat "$work/stderr")"
    sound_server_stop
    say "$what: opened again with the larger block, at a silence, and nothing said"
fi
say "all passed"
