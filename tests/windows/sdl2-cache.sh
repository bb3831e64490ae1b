#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds at once share the SDL2-for-Windows cache: both run
# scripts/windows-sdl2 on CACHE together. Each must print the same one
# folder, holding SDL2.dll, and nothing may be left half-made beside it.
# On an empty cache (as .ci/run gives) one builds while the other waits;
# on a full one both find it.
#
#   tests/windows/sdl2-cache.sh CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cache=${1:?usage: tests/windows/sdl2-cache.sh CACHE}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$here/scripts/windows-sdl2" "$cache" >"$out/a" 2>"$out/a.err" &
first=$!
"$here/scripts/windows-sdl2" "$cache" >"$out/b" 2>"$out/b.err" || { cat "$out/b.err" >&2; exit 1; }
wait "$first" || { cat "$out/a.err" >&2; exit 1; }
fail() { echo "sdl2-cache: $*" >&2; exit 1; }
[ "$(wc -l <"$out/a")" -eq 1 ] || fail "the first build printed more than its folder: $(cat "$out/a")"
cmp -s "$out/a" "$out/b" || fail "the two builds printed different folders: $(cat "$out/a") and $(cat "$out/b")"
prefix=$(cat "$out/a")
[ -f "$prefix/bin/SDL2.dll" ] && [ -f "$prefix/.complete" ] || fail "$prefix is not a complete SDL2 for Windows"
leftovers=$(find "$cache" -maxdepth 1 -name '.sdl2-*-work.*')
[ -z "$leftovers" ] || fail "work folders were left behind: $leftovers"
echo "sdl2-cache: both builds found $prefix"
