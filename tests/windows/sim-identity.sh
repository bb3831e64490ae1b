#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zubzab-sim.exe under wine against the native zubzab-sim, on scripts that
# clear levels by play: every output (shots as PNG and text, the trace, the
# sound log, the WAV file, the text log), the last line on standard error
# and the exit status must be byte for byte the same. Prints a table.
#
#   sim-identity.sh NATIVE_SIM WINE_RUN SIM_EXE FIXTURES
set -uo pipefail
native=$1 wine_run=$2 exe=$3 fixtures=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zubzab-sim-identity.XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
cp "$fixtures"/clear-level-1.keys "$fixtures"/clear-level-10.keys "$work"/

# name|what the native trace must show (the level cleared)|arguments; the
# outputs are added to each
cases=(
  "intro-and-title||--keys 100:space,2500:esc --shot 50:intro --shot 2000:title --until 4000"
  "clear-level-1| level=2 |--keys-file clear-level-1.keys --shot 20000:play --until 120000"
  "clear-level-10| level=11 |--warp 10 --keys-file clear-level-10.keys --shot 5000:play --shot 15000:won --until 20000"
  "pause-and-continue||--warp 3 --keys 100:x,1000:x,1500:pause,2500:left,4000:right --shot 6000:paused --until 30000"
)
outputs=(--trace trace.txt --sound-log sound.txt --wav run.wav --text-log text.txt)

failed=0
printf '%-20s %-10s %s\n' "script" "result" "files compared (bytes)"
for entry in "${cases[@]}"; do
  IFS='|' read -r name cleared arguments <<<"$entry"
  read -r -a args <<<"$arguments"
  for side in linux windows; do
    mkdir -p "$work/$name/$side"
    cp "$work"/*.keys "$work/$name/$side/"
  done
  (cd "$work/$name/linux" && "$native" "${args[@]}" "${outputs[@]}" >stdout 2>stderr; echo $? >status)
  (cd "$work/$name/windows" && "$wine_run" "$exe" "${args[@]}" "${outputs[@]}" >stdout 2>stderr; echo $? >status)
  for side in linux windows; do
    tail -n 1 "$work/$name/$side/stderr" >"$work/$name/$side/last-line"
    rm "$work/$name/$side/stderr" "$work/$name/$side"/*.keys
  done
  differ=()
  bytes=0
  count=0
  for file in "$work/$name/linux"/*; do
    base=$(basename "$file")
    if ! cmp -s "$file" "$work/$name/windows/$base"; then
      differ+=("$base")
    fi
    bytes=$((bytes + $(stat -c %s "$file")))
    count=$((count + 1))
  done
  extra=$(cd "$work/$name/windows" && for f in *; do [ -e "../linux/$f" ] || echo "$f"; done)
  [ -n "$extra" ] && differ+=("only on Windows: $extra")
  if [ -n "$cleared" ] && ! grep -q -- "$cleared" "$work/$name/linux/trace.txt"; then
    differ+=("the script no longer clears its level (no '$cleared' in the trace)")
  fi
  if [ ${#differ[@]} -eq 0 ] && [ "$count" -ge 8 ]; then
    printf '%-20s %-10s %d files, %d bytes\n' "$name" identical "$count" "$bytes"
  else
    printf '%-20s %-10s %s\n' "$name" DIFFERENT "${differ[*]:-too few files ($count)}"
    failed=1
  fi
done
exit $failed
