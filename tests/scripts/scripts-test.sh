#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The scripts where a user meets them, in the cases that are cheap to set
# up: scripts/play for a user who cannot install packages, scripts/web's
# port (out of range, taken, two servers at once), and two scripts/build
# at once in one tree. Nothing here installs or builds the game.
#
#   tests/scripts/scripts-test.sh
set -uo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
chmod 755 "$work"
pids=()

say() { echo "scripts-test: $*"; }
fail() {
    echo "scripts-test: FAIL: $*" >&2
    exit 1
}
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

poll() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

for tool in python3 curl flock cmake; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --test installs it)"
done

# --- 1. scripts/play for a user without sudo ---------------------------------
# A path with the few tools the scripts use and no sudo, where every
# package is missing: dpkg-query knows none.
bin="$work/bin"
mkdir "$bin"
for tool in bash dirname id grep cat env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!%s\nexit 1\n' "$(command -v bash)" >"$bin/dpkg-query"
chmod 755 "$bin/dpkg-query"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is missing: the test cannot run as a user who is not root"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${as_user[@]}" "$bin/env" -i PATH="$bin" HOME="$work" "$bin/bash" "$here/scripts/play" >"$work/play.out" 2>"$work/play.err"
status=$?
message=$(cat "$work/play.err")
[ "$status" = 1 ] || fail "scripts/play without sudo: status $status, not 1: $message"
grep -q 'command not found' <<<"$message" && fail "scripts/play without sudo: $message"
grep -q 'apt-get install --no-install-recommends .*libsdl2-dev' <<<"$message" ||
    fail "scripts/play without sudo does not say what to install: $message"
grep -q 'as root' <<<"$message" || fail "scripts/play without sudo does not say how: $message"
say "scripts/play without sudo: status 1, and: $(head -n 1 <<<"$message")"

# --- 2. scripts/web's port ---------------------------------------------------
# Out of range or not a number: refused at once, before anything is built
# (a build would outlast the limit).
for port in 99999 0 65536 123456 8o8o -1; do
    ZUBZAB_WEB_PORT=$port ZUBZAB_WEB_BUILD_DIR="$work/web-build" timeout 60 "$here/scripts/web" \
        >"$work/web.out" 2>"$work/web.err"
    status=$?
    [ "$status" = 2 ] || fail "ZUBZAB_WEB_PORT='$port': status $status, not 2: $(cat "$work/web.err")"
    grep -q "ZUBZAB_WEB_PORT must be a port number from 1 to 65535, not '$port'" "$work/web.err" ||
        fail "ZUBZAB_WEB_PORT='$port': $(cat "$work/web.err")"
    [ ! -s "$work/web.out" ] || fail "ZUBZAB_WEB_PORT='$port' was announced: $(cat "$work/web.out")"
done
[ ! -e "$work/web-build" ] || fail "a build began for a port out of range"
say "ZUBZAB_WEB_PORT out of range or not a number: status 2, nothing built or announced"

# A site as the build leaves it, and a free port.
mkdir -p "$work/web/site"
echo '<title>ZubZab</title>' >"$work/web/site/index.html"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# serve N: scripts/web --serve-only in the background, as server N.
serve() {
    ZUBZAB_WEB_PORT=$port ZUBZAB_WEB_BUILD_DIR="$work/web" "$here/scripts/web" --serve-only \
        >"$work/serve$1.out" 2>"$work/serve$1.err" &
    pids+=($!)
}
# Two at once: one serves, the other says in a line that the port is taken.
serve 1
serve 2
poll '[ $(cat "$work"/serve?.out | wc -l) -ge 1 ] && ! { kill -0 "${pids[0]}" && kill -0 "${pids[1]}"; } 2>/dev/null' 20 ||
    fail "two scripts/web at once: not one serving and one ended: $(cat "$work"/serve?.*)"
announced=$(cat "$work/serve1.out" "$work/serve2.out")
[ "$(wc -l <<<"$announced")" = 1 ] || fail "two scripts/web at once: both announced a port: $announced"
grep -q "^ZubZab is at http://127.0.0.1:$port/" <<<"$announced" || fail "the address announced is not the port's: $announced"
curl -sf "http://127.0.0.1:$port/" | grep -q '<title>ZubZab</title>' || fail "the page is not served on $port"
refused=$(cat "$work/serve1.err" "$work/serve2.err")
grep -q 'Traceback' <<<"$refused" && fail "the second scripts/web died with a traceback: $refused"
grep -q "^scripts/web: cannot serve on 127.0.0.1:$port: .*; stop what uses it, or choose another port with ZUBZAB_WEB_PORT$" \
    <<<"$refused" || fail "the second scripts/web did not say the port is taken: $refused"
# A third, after the first has the port for sure: the same line, status 1.
ZUBZAB_WEB_PORT=$port ZUBZAB_WEB_BUILD_DIR="$work/web" timeout 20 "$here/scripts/web" --serve-only \
    >"$work/serve3.out" 2>"$work/serve3.err"
status=$?
[ "$status" = 1 ] || fail "scripts/web on a taken port: status $status, not 1: $(cat "$work/serve3.err")"
[ ! -s "$work/serve3.out" ] || fail "scripts/web on a taken port announced it: $(cat "$work/serve3.out")"
say "two scripts/web at once: one serves, the other: $(grep -h 'cannot serve' "$work"/serve?.err | head -n 1)"
kill "${pids[@]}" 2>/dev/null
wait "${pids[@]}" 2>/dev/null
pids=()

# --- 3. Two scripts/build at once in one tree --------------------------------
# scripts/build in a tree of its own, whose build notices another one
# running beside it: a step that takes a while and holds a directory.
tree="$work/tree"
mkdir -p "$tree/scripts"
cp "$here/scripts/build" "$tree/scripts/build"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(overlap NONE)
add_custom_target(slow ALL COMMAND mkdir "${CMAKE_BINARY_DIR}/busy" COMMAND sleep 2 COMMAND rmdir "${CMAKE_BINARY_DIR}/busy")
CMAKE
"$tree/scripts/build" >"$work/build1.log" 2>&1 &
first=$!
"$tree/scripts/build" >"$work/build2.log" 2>&1 &
second=$!
wait "$first"
status1=$?
wait "$second"
status2=$?
[ "$status1" = 0 ] && [ "$status2" = 0 ] ||
    fail "two scripts/build at once: statuses $status1 and $status2: $(cat "$work/build1.log" "$work/build2.log")"
grep -q 'another build is running' "$work/build1.log" "$work/build2.log" || fail "neither build waited for the other"
say "two scripts/build at once: both succeeded, one after the other"

say "all passed"
