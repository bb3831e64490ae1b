# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A private sound server for the sound tests and measurements, sourced by
# them. It lives in a directory of its own, started fresh each time, with no
# configuration from the system or the user, and one null sink at 48 kHz,
# mono, paced by the system clock, whose monitor can be recorded.
#
#   sound_server_start pulseaudio|pipewire   sets SOUND_DIR, SOUND_READY_AT (seconds
#                                            since the epoch) and the clients' variables
#   sound_server_record FILE                 records the sink's monitor; sets SOUND_RECORDER
#   sound_server_stop                        ends the server and its recorder
#   sound_server_restart                     the server ends and comes back in the same
#                                            directory (PipeWire: with WirePlumber and its
#                                            pulse service, on the same session bus)
#   sound_server_freeze STOP|CONT            the server stops answering (SIGSTOP), or goes on
#   sound_session ZUBZAB DRIVER OUTDIR KEY...  plays the game through it (below), in
#                                            three parts: sound_session_open, _keys, _end;
#                                            SOUND_KEY_AFTER=SECONDS: its first key that
#                                            long after the window has the keyboard
#   sound_driver_env DRIVER                  sets SOUND_DRIVER_ENV, env's arguments for
#                                            SDL's DRIVER ("default": the game's own choice)
#
# A client finds the server through PULSE_SERVER (PulseAudio's protocol,
# also PipeWire's pulse service) and PIPEWIRE_RUNTIME_DIR (PipeWire's own).

SOUND_DIR=
SOUND_KIND=
SOUND_PIDS=()
SOUND_BUS_PID=
SOUND_RECORDER=
SOUND_SINK=zubzab_test
SOUND_GAME=
SOUND_START=
SOUND_DRIVER_ENV=()
# Seconds from the window's taking the keyboard to the introduction's key;
# unset, the key waits for the server's sink (see sound_session_open).
SOUND_KEY_AFTER=${SOUND_KEY_AFTER:-}

sound_server_available() {
    case $1 in
        pulseaudio) command -v pulseaudio >/dev/null && command -v pactl >/dev/null && command -v parec >/dev/null ;;
        pipewire)
            for tool in pipewire pipewire-pulse wireplumber dbus-daemon pactl parec; do
                command -v "$tool" >/dev/null || return 1
            done
            ;;
        *) return 1 ;;
    esac
}

# _sound_wait SECONDS: until the server answers with our sink as its default.
_sound_wait() {
    local deadline=$((SECONDS + $1))
    until pactl info 2>/dev/null | grep -q "^Default Sink: $SOUND_SINK\$"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# _sound_daemon COMMAND... &: a daemon with its files in SOUND_DIR and none
# of the user's; in the background only, where it takes the place of the
# subshell, so that $! is the daemon's.
_sound_daemon() {
    exec env XDG_RUNTIME_DIR="$SOUND_DIR" HOME="$SOUND_DIR/home" XDG_CONFIG_HOME="$SOUND_DIR/config" \
        XDG_STATE_HOME="$SOUND_DIR/state" PULSE_RUNTIME_PATH="$SOUND_DIR/pulse" PULSE_STATE_PATH="$SOUND_DIR/state" "$@"
}

_sound_pulseaudio() {
    _sound_daemon PULSE_CONFIG="$SOUND_DIR/daemon.conf" \
        pulseaudio -n -F "$SOUND_DIR/default.pa" --daemonize=no --use-pid-file=no --log-target=stderr \
        >>"$SOUND_DIR/server.log" 2>&1 &
    SOUND_PIDS+=($!)
}

# _sound_pipewire: PipeWire, WirePlumber and the pulse service, on the
# session bus and with the configuration that sound_server_start made.
_sound_pipewire() {
    local bus="unix:path=$SOUND_DIR/bus" _
    _sound_daemon pipewire -c "$SOUND_DIR/pipewire.conf" >>"$SOUND_DIR/server.log" 2>&1 &
    SOUND_PIDS+=($!)
    # Its clients give up at once on a socket that is not there yet.
    for _ in $(seq 200); do
        [ -S "$SOUND_DIR/pipewire-0" ] && break
        sleep 0.05
    done
    _sound_daemon DBUS_SESSION_BUS_ADDRESS="$bus" wireplumber >>"$SOUND_DIR/session.log" 2>&1 &
    SOUND_PIDS+=($!)
    _sound_daemon DBUS_SESSION_BUS_ADDRESS="$bus" pipewire-pulse >>"$SOUND_DIR/pulse.log" 2>&1 &
    SOUND_PIDS+=($!)
}

# _sound_kill: the server's processes end (the session bus stays).
_sound_kill() {
    local pid
    for pid in "${SOUND_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${SOUND_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    SOUND_PIDS=()
}

# sound_server_restart: the server started by sound_server_start ends, and
# comes back in the same directory, on the same sockets; false if it did not.
sound_server_restart() {
    _sound_kill
    case $SOUND_KIND in
        pulseaudio) _sound_pulseaudio ;;
        pipewire) _sound_pipewire ;;
    esac
    _sound_wait 20 || return 1
    SOUND_READY_AT=$(date +%s.%N)
}

# sound_server_freeze STOP|CONT: the server stops answering, or goes on.
sound_server_freeze() {
    local pid
    for pid in "${SOUND_PIDS[@]}"; do kill "-$1" "$pid" 2>/dev/null; done
}

sound_server_start() {
    local kind=$1
    SOUND_KIND=$kind
    SOUND_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zubzab-sound.XXXXXX") || return 1
    mkdir -p "$SOUND_DIR/pulse" "$SOUND_DIR/home" "$SOUND_DIR/config" "$SOUND_DIR/state"
    chmod 700 "$SOUND_DIR" "$SOUND_DIR/pulse"
    # Clients: never start a server of their own, never read the user's.
    printf 'autospawn = no\n' >"$SOUND_DIR/client.conf"
    export PULSE_SERVER="unix:$SOUND_DIR/pulse/native" PULSE_CLIENTCONFIG="$SOUND_DIR/client.conf"
    export PIPEWIRE_RUNTIME_DIR=$SOUND_DIR
    case $kind in
        pulseaudio)
            printf 'exit-idle-time = -1\ndefault-sample-rate = 48000\n' >"$SOUND_DIR/daemon.conf"
            cat >"$SOUND_DIR/default.pa" <<EOF
load-module module-null-sink sink_name=$SOUND_SINK rate=48000 channels=1 format=s16le
load-module module-native-protocol-unix socket=$SOUND_DIR/pulse/native auth-anonymous=1
set-default-sink $SOUND_SINK
EOF
            _sound_pulseaudio
            ;;
        pipewire)
            # WirePlumber needs a session bus: a private one.
            cat >"$SOUND_DIR/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$SOUND_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
EOF
            cat >"$SOUND_DIR/pipewire.conf" <<EOF
context.properties = { core.daemon = true core.name = pipewire-0 default.clock.rate = 48000 }
context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory args = { factory.name = support.node.driver node.name = Dummy-Driver
                                          node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = adapter args = { factory.name = support.null-audio-sink node.name = $SOUND_SINK
                                 media.class = Audio/Sink audio.position = [ MONO ] audio.rate = 48000 } }
]
EOF
            dbus-daemon --config-file="$SOUND_DIR/bus.conf" --nofork --nopidfile >"$SOUND_DIR/bus.log" 2>&1 &
            SOUND_BUS_PID=$!
            _sound_pipewire
            ;;
        *) echo "sound server: unknown kind $kind" >&2; return 1 ;;
    esac
    if ! _sound_wait 20; then
        echo "sound server: $kind did not come up within 20 s:" >&2
        tail -n 20 "$SOUND_DIR"/*.log >&2
        return 1
    fi
    SOUND_READY_AT=$(date +%s.%N)
}

sound_server_record() {
    # Asking for less latency than the game would set a server's pace.
    parec --device="$SOUND_SINK.monitor" --format=s16le --rate=48000 --channels=1 --latency-msec=50 --raw >"$1" &
    SOUND_RECORDER=$!
}

sound_server_stop() {
    if [ -n "$SOUND_RECORDER" ]; then
        kill -INT "$SOUND_RECORDER" 2>/dev/null
        wait "$SOUND_RECORDER" 2>/dev/null
        SOUND_RECORDER=
    fi
    _sound_kill
    if [ -n "$SOUND_BUS_PID" ]; then
        kill "$SOUND_BUS_PID" 2>/dev/null
        wait "$SOUND_BUS_PID" 2>/dev/null
        SOUND_BUS_PID=
    fi
    [ -n "$SOUND_DIR" ] && rm -rf "$SOUND_DIR"
    SOUND_DIR=
    SOUND_KIND=
    unset PULSE_SERVER PULSE_CLIENTCONFIG PIPEWIRE_RUNTIME_DIR
}

sound_driver_env() {
    SOUND_DRIVER_ENV=(SDL_AUDIODRIVER="$1")
    [ "$1" = default ] && SOUND_DRIVER_ENV=(-u SDL_AUDIODRIVER)
    return 0
}

# sound_session ZUBZAB DRIVER OUTDIR KEY...: the game in its window (the X
# server is the caller's DISPLAY), its sound through the server with SDL's
# DRIVER ("default": the one the game takes itself). Each KEY is
# SECONDS:NAME (x, esc) after the introduction's key, which comes just after
# the server's sink first woke up (see below), or SOUND_KEY_AFTER seconds
# after the window has the keyboard where that is set; the last should end
# the program. OUTDIR gets stdout, stderr and stream.txt
# (the server's view of the stream). Returns zubzab's exit status, or 90
# with a message when the session could not be played.
sound_session() {
    sound_session_open "$@" || return
    shift 3
    sound_session_keys "$@"
    sound_session_end
}

# sound_session_open ZUBZAB DRIVER OUTDIR: the first part of a session, up
# to the introduction's key; sets SOUND_GAME (zubzab's process) and
# SOUND_START (when the key was typed, in seconds since the epoch).
# Returns 90 with a message when the window did not come.
sound_session_open() {
    local zubzab=$1 driver=$2 out=$3
    sound_driver_env "$driver"
    env -u WAYLAND_DISPLAY "${SOUND_DRIVER_ENV[@]}" SDL_VIDEODRIVER=x11 "$zubzab" >"$out/stdout" 2>"$out/stderr" &
    SOUND_GAME=$!
    local window="" _
    for _ in $(seq 400); do
        window=$(timeout 10 xdotool search --onlyvisible --pid "$SOUND_GAME" --name '^ZubZab$' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 "$SOUND_GAME" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$window" ]; then
        echo "sound session: no window titled ZubZab appeared" >&2
        kill -KILL "$SOUND_GAME" 2>/dev/null; wait "$SOUND_GAME" 2>/dev/null
        return 90
    fi
    for _ in $(seq 100); do
        [ "$(timeout 10 xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
        timeout 10 xdotool windowfocus "$window" 2>/dev/null
        sleep 0.05
    done
    if [ -n "$SOUND_KEY_AFTER" ]; then
        # The key as a returning player presses it, however young the
        # stream is; the mixer's view of it after.
        SOUND_START=$(awk -v now="$(date +%s.%N)" -v a="$SOUND_KEY_AFTER" 'BEGIN { printf "%.3f", now + a }')
        _sound_sleep_until "$SOUND_START"
        timeout 10 xdotool key x
    fi
    for _ in $(seq 100); do
        pactl list sink-inputs >"$out/stream.txt" 2>/dev/null && grep -q 'application.name' "$out/stream.txt" && break
        sleep 0.05
    done
    [ -n "$SOUND_KEY_AFTER" ] && return 0
    # A freshly started PulseAudio takes the stream's first block and then
    # nothing until its sink wakes for the first time, two seconds after it
    # started. The introduction's key comes just after that, as a player
    # quick off the mark would press it.
    SOUND_START=$(awk -v t="$SOUND_READY_AT" -v now="$(date +%s.%N)" 'BEGIN { s = t + 2.1; printf "%.3f", (s > now ? s : now) }')
    _sound_sleep_until "$SOUND_START"
    timeout 10 xdotool key x
}

# sound_session_keys KEY...: each at its time after the introduction's key.
sound_session_keys() {
    local key at name
    for key in "$@"; do
        at=${key%%:*} name=${key#*:}
        [ "$name" = esc ] && name=Escape
        _sound_sleep_until "$(awk -v s="$SOUND_START" -v a="$at" 'BEGIN { printf "%.3f", s + a }')"
        timeout 10 xdotool key "$name"
    done
}

# sound_session_end: waits ten seconds at most for zubzab to end; its exit
# status, or 90 with a message.
sound_session_end() {
    local _
    for _ in $(seq 200); do
        kill -0 "$SOUND_GAME" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$SOUND_GAME" 2>/dev/null; then
        echo "sound session: zubzab did not end after its last key" >&2
        kill -KILL "$SOUND_GAME" 2>/dev/null; wait "$SOUND_GAME" 2>/dev/null
        return 90
    fi
    wait "$SOUND_GAME"
}

# sound_session_sim_keys KEY...: the same keys for zubzab-sim, whose
# introduction's key is at 500 ms.
sound_session_sim_keys() {
    local keys="500:x" key
    for key in "$@"; do
        keys="$keys,$(awk -v a="${key%%:*}" 'BEGIN { printf "%d", 500 + a * 1000 }'):${key#*:}"
    done
    echo "$keys"
}

_sound_sleep_until() {
    sleep "$(awk -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { d = t - now; printf "%.3f", (d > 0 ? d : 0) }')"
}
