#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The check that the sound-server test relies on, caught out: zubzab-sim's
# own recording must match its sound log, and the same recording with the
# first note cut short, with the clicks of a game moved by 20 ms, with a
# dropout inside a note, or with a rest 14 ms too long between two clicks
# that are each within 8 ms of their places must not; nor, held to one
# offset for the whole recording, with the game 20 ms later against the
# title.
#
#   tests/e2e/sound-compare-test.sh ZUBZAB_SIM ZUBZAB_GAME_MEASURE
set -uo pipefail

sim=${1:?usage: sound-compare-test.sh ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
measure=${2:?usage: sound-compare-test.sh ZUBZAB_SIM ZUBZAB_GAME_MEASURE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "sound-compare-test: FAIL: $*" >&2; exit 1; }

# The title from 500 ms (its first note lasts to 852 ms), the game's key at
# 7000 ms, its clicks from 8156 ms, the second ball's at 10544 ms.
"$sim" --keys "500:x,7000:x,18000:esc" --until 20000 --sound-log "$work/log" --wav "$work/sim.wav" >/dev/null 2>&1
[ -s "$work/log" ] && [ -s "$work/sim.wav" ] || fail "zubzab-sim wrote no sound"
tail -c +45 "$work/sim.wav" >"$work/exact.raw"  # the samples after the 44-byte header

# at MS: the byte offset of that moment in 16-bit mono at 48 kHz.
at() { echo $(($1 * 96)); }
zeros() { head -c "$1" /dev/zero; }
part() { tail -c +$(($2 + 1)) "$1" | head -c $(($3 - $2)); }
size=$(stat -c %s "$work/exact.raw")
{ part "$work/exact.raw" 0 "$(at 570)"; zeros $(($(at 852) - $(at 570))); part "$work/exact.raw" "$(at 852)" "$size"; } \
    >"$work/first-cut.raw"
{ part "$work/exact.raw" 0 "$(at 9000)"; zeros "$(at 20)"; part "$work/exact.raw" "$(at 9000)" "$size"; } >"$work/moved.raw"
{ part "$work/exact.raw" 0 "$(at 3000)"; zeros "$(at 10)"; part "$work/exact.raw" "$(at 3010)" "$size"; } >"$work/dropout.raw"
# The first click 7 ms early, the second 7 ms late: the rest between them
# (48 ms from 8162 ms) is 14 ms too long.
{ part "$work/exact.raw" 0 "$(at 7930)"; part "$work/exact.raw" "$(at 7937)" "$(at 8180)"; zeros "$(at 14)"
  part "$work/exact.raw" "$(at 8180)" "$(at 9000)"; part "$work/exact.raw" "$(at 9007)" "$size"; } >"$work/rest.raw"
# The game's fanfare (from 7028 ms) 20 ms later against the title.
{ part "$work/exact.raw" 0 "$(at 7028)"; zeros "$(at 20)"; part "$work/exact.raw" "$(at 7028)" "$size"; } \
    >"$work/shifted.raw"

# check NAME WANT PATTERN [OPTION]: the comparison's status is WANT, and it says PATTERN.
check() {
    "$measure" compare "$work/$1.raw" "$work/log" 8 ${4:+"$4"} >"$work/$1.txt" 2>&1
    local status=$?
    [ "$status" = "$2" ] || { cat "$work/$1.txt" >&2; fail "$1: the comparison ended with status $status, not $2"; }
    grep -qE "$3" "$work/$1.txt" || { cat "$work/$1.txt" >&2; fail "$1: the comparison does not say /$3/"; }
    echo "sound-compare-test: $1: $(grep -E "$3" "$work/$1.txt" | head -1)"
}
check exact 0 'verdict: pass'
check first-cut 1 'first note: 523 Hz for 70\.[0-9]+ ms'
check moved 1 'out of tolerance: [1-9]'
check dropout 1 'dropouts: 1'
check rest 1 'rests compared: [1-9][0-9]*, out of tolerance: 1,'
check rest 1 'notes compared: [0-9]+, out of tolerance: 0,'
check shifted 0 'verdict: pass'
check shifted 1 'out of tolerance: [1-9]' --one-offset
check exact 0 'verdict: pass' --one-offset
echo "sound-compare-test: all passed"
