#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zubzab's sound through a real sound server, as a desktop plays it: a
# private server, the real window in an X server with keys typed into it,
# the server's sink recorded for the server's whole life, and each
# session's part of the recording set against zubzab-sim's sound log for
# the same keys. First, on a server of its own, two sessions whose key
# comes as soon as the window has the keyboard, while the game's stream is
# still starting (a freshly started PulseAudio's sink is still asleep):
#
#   first  the first on the server: the title's tune for 4 s, then ESC;
#   again  the same on the server that has played.
#
# Then, on a fresh server, three sessions one after the other, the key once
# the server's sink is awake:
#
#   fresh  the first on the server: the title's tune for 41 s, then ESC;
#   game   the title, a game that plays itself out, the title, ESC;
#   warm   the title's tune for 41 s again, on a server that has played.
#
# Every note must start within 8 ms of its place and last within 8 ms of its
# length, the first note included, and every rest must keep its length as
# closely; in the tune's sessions one offset holds for the whole session,
# in the game's one for each piece (the keys reach the window and the log at
# moments of their own). The stream must carry the game's name, role and
# icon.
#
#   tests/e2e/sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE
#
# Runs through PulseAudio with the driver the game takes itself; through
# PipeWire too where it is installed, with SDL's PulseAudio driver (PipeWire's
# pulse service, which SDL would take first) and with the driver the game
# takes itself, which must be SDL's PipeWire driver (PipeWire's own
# protocol); each server in parallel with its own X server.
set -uo pipefail

zubzab=${1:?usage: sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
sim=${2:?usage: sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
measure=${3:?usage: sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/sound-server.sh
source "$here/sound-server.sh"

say() { echo "sound-server-test: $*"; }
top=$(mktemp -d)
# shellcheck source=tests/e2e/x-server.sh
source "$(dirname "$0")/x-server.sh"

fail() {
    echo "sound-server-test: FAIL: $*" >&2
    for f in "$work"/*/stderr "$SOUND_DIR"/*.log; do
        [ -s "$f" ] && { echo "--- $f:" >&2; tail -n 20 "$f" >&2; }
    done
    exit 1
}

for program in "$zubzab" "$sim" "$measure"; do [ -x "$program" ] || fail "no program at $program"; done
for tool in Xvfb xdotool awk; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --test)"; done
sound_server_available pulseaudio || fail "PulseAudio (pulseaudio, pactl, parec) is missing (scripts/install-deps --test)"
unset WAYLAND_DISPLAY

# The sessions' keys, after the introduction's.
quick_keys=(4:esc)
tune_keys=(41:esc)
# The title's after 6.5 s of the tune, then the game plays itself out
# (three balls lost on level 1) and the title comes back; ESC there ends it.
game_keys=(6.5:x 17.5:esc)
"$sim" --keys "$(sound_session_sim_keys "${quick_keys[@]}")" --until 6000 --sound-log "$top/quick.log" >/dev/null 2>&1
"$sim" --keys "$(sound_session_sim_keys "${tune_keys[@]}")" --until 43000 --sound-log "$top/tune.log" >/dev/null 2>&1
"$sim" --keys "$(sound_session_sim_keys "${game_keys[@]}")" --until 20000 --sound-log "$top/game.log" >/dev/null 2>&1
[ -s "$top/quick.log" ] && [ -s "$top/tune.log" ] && [ -s "$top/game.log" ] || fail "zubzab-sim wrote no sound log"

# session NAME KEY...: one session on the running server, its part of the
# recording in $work/NAME.raw.
session() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    local from
    from=$(stat -c %s "$work/sound.raw")
    sound_session "$zubzab" "$driver" "$work/$name" "$@"
    local status=$?
    [ "$status" = 90 ] && fail "the $name session through $server ($driver) could not be played"
    [ "$status" = 0 ] || fail "zubzab ended with status $status in the $name session"
    grep -q 'no sound' "$work/$name/stderr" && fail "zubzab found no sound card: $(cat "$work/$name/stderr")"
    sleep 0.7
    local to
    to=$(stat -c %s "$work/sound.raw")
    tail -c +$((from / 2 * 2 + 1)) "$work/sound.raw" | head -c $(((to - from) / 2 * 2)) >"$work/$name.raw"
    # The next session's key comes a second after its window, the server's
    # sink already awake.
    SOUND_READY_AT=$(awk -v now="$(date +%s.%N)" 'BEGIN { printf "%.3f", now - 1.1 }')
}

# judge NAME LOG [OPTION]: 0 when the session's sound kept to the log, 1
# when it did not, 2 when the server ran dry in it: what follows a dropout
# is late by what the server lost (in a note, or unheard in a silence)
# until a silence takes it back, so such a session says nothing either way
# and only one without dropouts can pass.
judge() {
    "$measure" compare "$work/$1.raw" "$2" 8 ${3:+"$3"} >"$work/$1.txt" 2>&1
    local verdict=$?
    sed "s/^/$server ($driver), $1: /" "$work/$1.txt" | grep -E 'first note|pace|worst|rests|notes compared|verdict|<--|dropout'
    if [ "$verdict" != 0 ] && grep -q '^dropout' "$work/$1.txt"; then return 2; fi
    return $verdict
}

# play SERVER DRIVER WORK: the five sessions on two fresh servers, in an X
# server of their own; the worst verdict of them, as judge's.
play() {
    server=$1 driver=$2 work=$3
    mkdir -p "$work"
    trap 'sound_server_stop; x_server_stop' EXIT
    x_server_start 1280x1024
    sound_server_start "$server" || fail "could not start $server"
    sound_server_record "$work/sound.raw"
    SOUND_KEY_AFTER=0
    session first "${quick_keys[@]}"
    session again "${quick_keys[@]}"
    SOUND_KEY_AFTER=
    sound_server_stop
    sound_server_start "$server" || fail "could not start $server again"
    sound_server_record "$work/sound.raw"
    session fresh "${tune_keys[@]}"
    session game "${game_keys[@]}"
    local property
    for property in 'application.name = "ZubZab"' 'media.name = "PC speaker"' 'media.role = "game"' \
                    'application.icon_name = "zubzab"'; do
        grep -qF "$property" "$work/game/stream.txt" ||
            fail "through $server ($driver) the mixer does not see the stream's $property: $(cat "$work/game/stream.txt")"
    done
    if [ "$server $driver" = "pipewire default" ]; then
        grep -qF 'client.api = "pipewire-pulse"' "$work/game/stream.txt" &&
            fail "on PipeWire the game's stream went through the pulse service, not SDL's PipeWire driver"
        grep -qF 'node.latency = "512/48000"' "$work/game/stream.txt" ||
            fail "through SDL's PipeWire driver the stream does not ask for blocks of 512: $(grep node.latency "$work/game/stream.txt")"
    fi
    session warm "${tune_keys[@]}"
    sound_server_stop
    x_server_stop
    local worst=0 verdict
    for name in first again fresh game warm; do
        case $name in
            first | again) judge "$name" "$top/quick.log" --one-offset ;;
            game) judge game "$top/game.log" ;;
            *) judge "$name" "$top/tune.log" --one-offset ;;
        esac
        verdict=$?
        if [ "$verdict" = 1 ]; then worst=1; elif [ "$verdict" = 2 ] && [ "$worst" = 0 ]; then worst=2; fi
    done
    return $worst
}

runs=("pulseaudio default")
if sound_server_available pipewire; then
    runs+=("pipewire pulseaudio" "pipewire default")
else
    say "PipeWire is not installed: through PulseAudio only"
fi
trap 'wait; rm -rf "$top"' EXIT
pending=("${runs[@]}")
failed=()
for attempt in 1 2 3; do
    pids=()
    for i in "${!pending[@]}"; do
        read -r server driver <<<"${pending[$i]}"
        say "$server, SDL's $driver driver (attempt $attempt)"
        (play "$server" "$driver" "$top/run-$i-$attempt") >"$top/run-$i-$attempt.out" 2>&1 &
        pids+=($!)
    done
    again=()
    for i in "${!pending[@]}"; do
        wait "${pids[$i]}"
        verdict=$?
        cat "$top/run-$i-$attempt.out"
        read -r server driver <<<"${pending[$i]}"
        case $verdict in
            0) say "through $server ($driver) every note and rest in its place" ;;
            2) say "through $server ($driver) the server ran dry under the machine's load: once more"
               again+=("${pending[$i]}") ;;
            *) keep=${TMPDIR:-/tmp}/zubzab-sound-test-failure-$server-$driver
               rm -rf "$keep" && cp -r "$top/run-$i-$attempt" "$keep" && cp "$top"/*.log "$keep"/
               say "the recordings (raw 16-bit mono 48 kHz) and the sound logs are kept in $keep"
               failed+=("$server ($driver)") ;;
        esac
    done
    if [ "${#failed[@]}" != 0 ]; then
        echo "sound-server-test: FAIL: the sound did not keep to the game's timing through ${failed[*]}" >&2
        exit 1
    fi
    [ "${#again[@]}" = 0 ] && { say "all passed"; exit 0; }
    pending=("${again[@]}")
done
echo "sound-server-test: FAIL: the server ran dry in every attempt: ${pending[*]}" >&2
exit 1
