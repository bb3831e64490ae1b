#!/usr/bin/env bash
# zubzab's sound through a real sound server, as a desktop plays it: a
# private server started fresh for each run, the real window in an X
# server with keys typed into it, the server's sink recorded, and the
# recording set against zubzab-sim's sound log for the same keys. Every
# note of the title tune and of a game (fanfare, bounce clicks) must start
# within 8 ms of its place and last within 8 ms of its length, the first
# note included; the stream must carry the game's name, role and icon.
#
#   tests/e2e/sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE
#
# Runs through PulseAudio; through PipeWire too (its pulse service, which
# SDL takes first, and its own protocol) where it is installed.
set -uo pipefail

zubzab=${1:?usage: sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
sim=${2:?usage: sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
measure=${3:?usage: sound-server-test.sh ZUBZAB ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/sound-server.sh
source "$here/sound-server.sh"

say() { echo "sound-server-test: $*"; }
work=$(mktemp -d)
# shellcheck source=tests/e2e/x-server.sh
source "$(dirname "$0")/x-server.sh"

fail() {
    echo "sound-server-test: FAIL: $*" >&2
    for f in "$work"/stderr "$SOUND_DIR"/*.log; do
        [ -s "$f" ] && { echo "--- $f:" >&2; tail -n 20 "$f" >&2; }
    done
    if [ -s "$work/sound.raw" ]; then
        keep=${TMPDIR:-/tmp}/zubzab-sound-test-failure
        rm -rf "$keep" && mkdir -p "$keep" && cp "$work"/sound.raw "$work"/sim.log "$work"/compare.txt "$keep"/ 2>/dev/null
        echo "sound-server-test: the recording (raw 16-bit mono 48 kHz) and the sound log are kept in $keep" >&2
    fi
    exit 1
}

cleanup() {
    sound_server_stop
    x_server_stop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for program in "$zubzab" "$sim" "$measure"; do [ -x "$program" ] || fail "no program at $program"; done
for tool in Xvfb xdotool awk; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --test)"; done
sound_server_available pulseaudio || fail "PulseAudio (pulseaudio, pactl, parec) is missing (scripts/install-deps --test)"

x_server_start 1280x1024
unset WAYLAND_DISPLAY

# The keys, after the introduction's: the title's after 6.5 s of the tune,
# then the game plays itself out (three balls lost on level 1) and the
# title comes back; ESC there ends the program.
keys=(6.5:x 17.5:esc)
"$sim" --keys "$(sound_session_sim_keys "${keys[@]}")" --until 20000 --sound-log "$work/sim.log" >/dev/null 2>&1
[ -s "$work/sim.log" ] || fail "zubzab-sim wrote no sound log"

# play SERVER DRIVER: one session on a fresh server; 0 when the sound kept
# to the log, 1 when it did not, 2 when only the server's dropouts spoiled it.
play() {
    local server=$1 driver=$2
    sound_server_start "$server" || fail "could not start $server"
    sound_server_record "$work/sound.raw"
    sound_session "$zubzab" "$driver" "$work" "${keys[@]}"
    local status=$?
    [ "$status" = 90 ] && fail "the session through $server ($driver) could not be played"
    [ "$status" = 0 ] || fail "zubzab ended with status $status"
    grep -q 'no sound' "$work/stderr" && fail "zubzab found no sound card: $(cat "$work/stderr")"
    local property
    for property in 'application.name = "ZubZab"' 'media.name = "PC speaker"' 'media.role = "game"' \
                    'application.icon_name = "zubzab"'; do
        grep -qF "$property" "$work/stream.txt" ||
            fail "through $server ($driver) the mixer does not see the stream's $property: $(cat "$work/stream.txt")"
    done
    sleep 0.5
    sound_server_stop
    "$measure" compare "$work/sound.raw" "$work/sim.log" 8 >"$work/compare.txt" 2>&1
    local verdict=$?
    cat "$work/compare.txt"
    if [ "$verdict" != 0 ] && grep -q '^dropout' "$work/compare.txt" && grep -q 'out of tolerance: 0,' "$work/compare.txt"; then
        return 2
    fi
    return $verdict
}

runs=("pulseaudio pulseaudio")
if sound_server_available pipewire; then
    runs+=("pipewire pulseaudio" "pipewire pipewire")
else
    say "PipeWire is not installed: through PulseAudio only"
fi
for run in "${runs[@]}"; do
    read -r server driver <<<"$run"
    for attempt in 1 2 3; do
        say "$server, SDL's $driver driver (attempt $attempt)"
        play "$server" "$driver"
        verdict=$?
        [ "$verdict" = 0 ] && break
        [ "$verdict" = 1 ] && fail "through $server ($driver) the sound did not keep to the game's timing"
        say "the server ran dry under the machine's load: once more"
        [ "$attempt" = 3 ] && fail "through $server ($driver) the server ran dry in every attempt"
    done
    say "through $server ($driver) every note in its place"
done
say "all passed"
