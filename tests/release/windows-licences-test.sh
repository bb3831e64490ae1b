#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks scripts/windows-licences on small link maps of the linker's form:
# each part taken from an archive, or given as an object, gets the licence
# the table names for it, a part linked in that the table does not name
# fails with its name, and each licence's text is there to ship.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
licences=$here/scripts/windows-licences
work=$(mktemp -d "${TMPDIR:-/tmp}/zubzab-licences-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "windows-licences-test: FAIL: $*" >&2; failures=$((failures + 1)); }

# map NAME ARCHIVE...: a map whose first section takes a member of each
# ARCHIVE, after the objects and archives that every program loads.
map() {
  local name=$1 archive
  shift
  {
    echo "Archive member included to satisfy reference by file (symbol)"
    echo
    for archive; do
      echo "$archive(member.o)"
      echo "                              CMakeFiles/x.dir/objects.a(main.cpp.obj) (symbol)"
    done
    echo
    echo "Discarded input sections"
    echo
    echo " .text          0x0000000000000000        0x0 /usr/lib/libunused.a(never.o)"
    echo
    echo "Linker script and memory map"
    echo
    echo "LOAD /usr/lib/gcc/x86_64-w64-mingw32/12-posix/../../../../x86_64-w64-mingw32/lib/crt2.o"
    echo "LOAD /usr/lib/gcc/x86_64-w64-mingw32/12-posix/crtbegin.o"
    echo "LOAD /usr/x86_64-w64-mingw32/lib/libunused.a"
    echo "LOAD dll stuff"
  } >"$work/$name.map"
}

map game CMakeFiles/zubzab.dir/objects.a ../game/libzubzab_game.a \
  /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a /usr/x86_64-w64-mingw32/lib/libpthread.a
map with-zlib CMakeFiles/zubzab-sim.dir/objects.a /usr/x86_64-w64-mingw32/lib/libz.a
map unknown CMakeFiles/zubzab-sim.dir/objects.a /opt/lib/libmystery.a

# The parts and their licences: what is only loaded, never taken, is not
# among them.
expected="crt2.o LICENSE-mingw-w64.txt
crtbegin.o LICENSE-GCC-runtime.txt
libpthread.a LICENSE-mingw-w64.txt
libstdc++.a LICENSE-GCC-runtime.txt
libzubzab_game.a LICENSE.txt
objects.a LICENSE.txt"
got=$("$licences" --linked "$work/game.map" 2>&1)
[ "$got" = "$expected" ] || fail "the parts of game.map are
$got
not
$expected"

# The licence files of two programs together, SDL2's always among them.
got=$("$licences" "$work/game.map" "$work/with-zlib.map" 2>&1 | tr '\n' ' ')
[ "$got" = "LICENSE-GCC-runtime.txt LICENSE-SDL2.txt LICENSE-mingw-w64.txt LICENSE-zlib.txt LICENSE.txt " ] ||
  fail "the licences of game.map and with-zlib.map are '$got'"

# An archive that the table does not name fails, and says which.
if out=$("$licences" "$work/game.map" "$work/unknown.map" 2>&1); then
  fail "a map with libmystery.a passed: $out"
else
  grep -q 'libmystery.a' <<<"$out" || fail "the failure does not name libmystery.a: $out"
fi
# So does a map that is not there.
"$licences" "$work/none.map" >/dev/null 2>&1 && fail "a missing map passed"

# Each licence has its text, naming what it covers.
mkdir -p "$work/build"
echo "The zlib licence of SDL2." >"$work/build/LICENSE-SDL2.txt"
for wanted in "LICENSE.txt:MIT License" "LICENSE-SDL2.txt:The zlib licence of SDL2." \
    "LICENSE-GCC-runtime.txt:GCC RUNTIME LIBRARY EXCEPTION" "LICENSE-GCC-runtime.txt:GNU GENERAL PUBLIC LICENSE" \
    "LICENSE-mingw-w64.txt:winpthreads" "LICENSE-zlib.txt:License: Zlib"; do
  text=$("$licences" --text "${wanted%%:*}" "$work/build" 2>&1) || { fail "no text for ${wanted%%:*}: $text"; continue; }
  grep -qF "${wanted#*:}" <<<"$text" || fail "${wanted%%:*} lacks \"${wanted#*:}\""
done
"$licences" --text LICENSE-other.txt "$work/build" >/dev/null 2>&1 && fail "a licence the script does not know has a text"

[ "$failures" -eq 0 ] && echo "windows-licences-test: all cases as expected"
[ "$failures" -eq 0 ]
