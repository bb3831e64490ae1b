#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the files that scripts/release made, each as its user meets it:
#  - SHA256SUMS names every file, and each sum holds;
#  - the .deb passes lintian, and unpacked into a scratch folder (nothing is
#    installed) its programs run, with the desktop entry, the icons, the
#    manual pages and a valid AppStream entry beside them;
#  - the web zip holds the site: the page, its script and its WebAssembly;
#  - the source tarball configures and builds zubzab-sim, which says the
#    release's version;
#  - every version in the package, its programs' and its pages' included,
#    is the project's (check-versions.sh), and NEWS.md is in the package's
#    doc folder and in both zips;
#  - the Windows zip (when there is one) holds the programs, SDL2.dll, the
#    licences and a README with CRLF line ends, and its zubzab-sim.exe runs
#    under wine to the same bytes as the native zubzab-sim; given the
#    Windows build the zip was made from, every part that its link maps
#    name as linked in has its licence in the zip;
#  - no file in a zip names the folder it was built in.
#
#   check-release.sh DIST NATIVE_ZUBZAB_SIM [WINDOWS_BUILD]
set -uo pipefail
usage="usage: check-release.sh DIST NATIVE_ZUBZAB_SIM [WINDOWS_BUILD]"
dist=$(cd "${1:?$usage}" && pwd)
native_sim=$(realpath "${2:?$usage}")
windows_build=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zubzab-release-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
pass() { echo "check-release: ok: $*"; passed=$((passed + 1)); }
fail() { echo "check-release: FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then pass "$what"; else fail "$what"; head -c 3000 "$work/out" >&2; fi
}

version=$(sed -n 's/^project(ZubZab VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
name=zubzab-$version
deb=$dist/zubzab_${version}_amd64.deb
web=$dist/$name-web.zip
source=$dist/$name.tar.gz
windows=$dist/$name-windows-x86_64.zip

# --- the sums ---------------------------------------------------------------
for file in "$deb" "$web" "$source"; do
  [ -s "$file" ] || fail "missing: $(basename "$file")"
done
check "SHA256SUMS holds for every file" bash -c "cd '$dist' && sha256sum --strict -c SHA256SUMS"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')
present=$(cd "$dist" && ls | grep -v '^SHA256SUMS$' | sort | tr '\n' ' ')
[ "$listed" = "$present" ] && pass "SHA256SUMS names every file" || fail "SHA256SUMS names '$listed', dist holds '$present'"

# --- the Debian package -----------------------------------------------------
check "lintian finds no error or warning in the package" lintian --fail-on error,warning "$deb"
[ "$(dpkg-deb -f "$deb" Section)" = games ] && pass "the package is in section games" || fail "section $(dpkg-deb -f "$deb" Section)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] && pass "the package's version is $version" || fail "version $(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$work/deb"
for file in usr/games/zubzab usr/games/zubzab-sim usr/share/applications/zubzab.desktop \
    usr/share/man/man6/zubzab.6.gz usr/share/man/man6/zubzab-sim.6.gz usr/share/doc/zubzab/copyright \
    usr/share/doc/zubzab/levels.md usr/share/doc/zubzab/zubzab.pack \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/zubzab.png \
    usr/share/metainfo/org.zubzab.ZubZab.metainfo.xml; do
  [ -s "$work/deb/$file" ] || fail "the package lacks /$file"
done
check "the package's AppStream entry is valid" appstreamcli validate --no-net "$work/deb/usr/share/metainfo/org.zubzab.ZubZab.metainfo.xml"
[ "$("$work/deb/usr/games/zubzab-sim" --version)" = "zubzab-sim $version" ] && pass "the unpacked zubzab-sim says $version" ||
  fail "the unpacked zubzab-sim --version: $("$work/deb/usr/games/zubzab-sim" --version 2>&1)"
[ "$("$work/deb/usr/games/zubzab" --version | head -n1)" = "zubzab $version" ] && pass "the unpacked zubzab says $version" ||
  fail "the unpacked zubzab --version: $("$work/deb/usr/games/zubzab" --version 2>&1)"
check "every version in the package is $version" "$here/tests/release/check-versions.sh" \
  "$work/deb/usr/games/zubzab" "$work/deb/usr/games/zubzab-sim" "$work/deb/usr/share/metainfo/org.zubzab.ZubZab.metainfo.xml" \
  "$work/deb/usr/share/man/man6/zubzab.6.gz" "$work/deb/usr/share/man/man6/zubzab-sim.6.gz"
# Left uncompressed, as the level guide beside it is (debian/rules).
check "the package's doc folder holds NEWS.md" cmp "$work/deb/usr/share/doc/zubzab/NEWS.md" "$here/NEWS.md"
# The packaged runner plays as the built one does.
run_sim() { # run_sim SIM FOLDER [WRAPPER]
  mkdir -p "$2" && cp "$here/tests/fixtures/clear-level-1.keys" "$2/"
  (cd "$2" && ${3:+"$3"} "$1" --keys-file clear-level-1.keys --shot 20000:play --trace trace.txt --wav run.wav \
    --until 60000 >/dev/null 2>stderr && rm clear-level-1.keys && tail -n1 stderr >last && rm stderr)
}
run_sim "$native_sim" "$work/sim-native"
run_sim "$work/deb/usr/games/zubzab-sim" "$work/sim-deb"
check "the packaged zubzab-sim writes what the built one writes" diff -r "$work/sim-native" "$work/sim-deb"

# --- the web page -----------------------------------------------------------
unzip -q "$web" -d "$work/web"
site=$work/web/$name-web
for file in index.html zubzab.js zubzab.wasm page.js; do
  [ -s "$site/$file" ] || fail "the web zip lacks $name-web/$file"
done
[ "$(head -c 4 "$site/zubzab.wasm" | od -An -tx1 | tr -d ' ')" = 0061736d ] && pass "the web zip's zubzab.wasm is WebAssembly" ||
  fail "zubzab.wasm is not WebAssembly"
grep -q 'zubzab.js' "$site/index.html" && pass "the page loads zubzab.js" || fail "index.html does not load zubzab.js"
check "the web zip holds NEWS.md" cmp "$here/NEWS.md" "$site/NEWS.md"
check "the web zip holds the licence" cmp "$here/LICENSE" "$site/LICENSE.txt"
[ -s "$site/README.txt" ] && grep -q "$name-web" "$site/README.txt" && pass "the web zip's README names its folder" ||
  fail "the web zip's README.txt is missing or does not name $name-web"

# --- the source -------------------------------------------------------------
tar -xzf "$source" -C "$work"
[ -f "$work/$name/CMakeLists.txt" ] && [ -d "$work/$name/debian" ] && pass "the tarball holds the tree in $name/" ||
  fail "the tarball does not hold the tree in $name/"
check "the source tarball builds zubzab-sim" bash -c "cmake -S '$work/$name' -B '$work/source-build' -DZUBZAB_BUILD_WINDOW=OFF >/dev/null &&
  cmake --build '$work/source-build' -j '${ZUBZAB_JOBS:-$(nproc)}' --target zubzab-sim >/dev/null"
[ "$("$work/source-build/zubzab-sim" --version 2>&1)" = "zubzab-sim $version" ] && pass "the tarball's zubzab-sim says $version" ||
  fail "the tarball's zubzab-sim --version: $("$work/source-build/zubzab-sim" --version 2>&1)"

# --- Windows ----------------------------------------------------------------
if [ -f "$windows" ]; then
  unzip -q "$windows" -d "$work/windows"
  folder=$work/windows/$name-windows-x86_64
  for file in zubzab.exe zubzab-sim.exe SDL2.dll README.txt NEWS.txt LICENSE.txt LICENSE-SDL2.txt; do
    [ -s "$folder/$file" ] || fail "the Windows zip lacks $file"
  done
  for text in README.txt NEWS.txt $(cd "$folder" && ls LICENSE*.txt); do
    lines=$(wc -l <"$folder/$text")
    crlf=$(grep -c $'\r$' "$folder/$text")
    [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] && pass "$text has CRLF line ends" || fail "$text: $crlf of $lines lines end in CRLF"
  done
  for exe in zubzab.exe zubzab-sim.exe; do
    x86_64-w64-mingw32-objdump -p "$folder/$exe" | awk '/DLL Name/ {print $3}' >"$work/dlls"
    # Only the system's DLLs and SDL2.dll: the C++ runtime is linked in.
    others=$(grep -viE '^(SDL2|KERNEL32|USER32|msvcrt|ADVAPI32|SHELL32|ole32|api-ms-win-.*)\.dll$' "$work/dlls" | tr '\n' ' ')
    [ -z "$others" ] && pass "$exe needs no DLL but the system's and SDL2.dll" || fail "$exe needs $others"
  done
  # Their link time is the commit's, whoever links them when.
  commit_time=$(TZ=UTC date -d "@$(git -C "$here" log -1 --format=%ct HEAD)" '+%a %b %e %H:%M:%S %Y')
  for binary in zubzab.exe zubzab-sim.exe SDL2.dll; do
    stamp=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$folder/$binary" | sed -n 's/^Time\/Date[[:space:]]*//p' | head -n1)
    [ "$stamp" = "$commit_time" ] && pass "$binary's PE time stamp is the commit's" ||
      fail "$binary's PE time stamp is '$stamp', not the commit's '$commit_time'"
  done
  # The game is a desktop program (no console window of its own) with the
  # icon, the names and the version that Windows shows, and its manifest.
  x86_64-w64-mingw32-objdump -p "$folder/zubzab.exe" >"$work/zubzab.headers"
  x86_64-w64-mingw32-objdump -p "$folder/zubzab-sim.exe" >"$work/zubzab-sim.headers"
  grep -q '^Subsystem.*(Windows GUI)' "$work/zubzab.headers" &&
    pass "zubzab.exe is a GUI program" || fail "zubzab.exe is not a GUI program"
  grep -q '^Subsystem.*(Windows CUI)' "$work/zubzab-sim.headers" &&
    pass "zubzab-sim.exe is a console program" || fail "zubzab-sim.exe is not a console program"
  x86_64-w64-mingw32-windres -i "$folder/zubzab.exe" -J coff -O rc >"$work/resources.rc" 2>/dev/null
  for wanted in 'RT_GROUP_ICON' 'VALUE "ProductName", "ZubZab"' "VALUE \"ProductVersion\", \"$version\"" \
      'RT_MANIFEST' 'PerMonitorV2' '>UTF-8<'; do
    grep -qF "$wanted" "$work/resources.rc" && pass "zubzab.exe's resources hold $wanted" ||
      fail "zubzab.exe's resources lack $wanted"
  done
  check "the Windows zip's NEWS.txt is NEWS.md" bash -c "tr -d '\r' <'$folder/NEWS.txt' | cmp - '$here/NEWS.md'"
  # What the programs have linked in, each part with its licence beside it.
  if [ -n "$windows_build" ]; then
    if "$here/scripts/windows-licences" --linked "$windows_build/zubzab.map" "$windows_build/zubzab-sim.map" \
        >"$work/linked" 2>"$work/linked.err"; then
      pass "every part linked into the programs has a licence named ($(wc -l <"$work/linked") parts)"
    else
      fail "$(cat "$work/linked.err")"
    fi
    # The programs' own strings say which libraries they hold, whatever
    # the maps say.
    grep -q 'winpthreads' <(strings -a "$windows_build/zubzab.exe") && echo "libwinpthread.a LICENSE-mingw-w64.txt" >>"$work/linked"
    while read -r part licence; do
      [ -s "$folder/$licence" ] || fail "$part is linked in, and $licence is not in the zip"
    done <"$work/linked"
    for licence in $(awk '{print $2}' "$work/linked" | sort -u); do
      [ -s "$folder/$licence" ] && pass "the zip holds $licence, for $(awk -v l="$licence" '$2 == l {print $1}' "$work/linked" | tr '\n' ' ')"
    done
  fi
  # Each licence file says what it is about.
  for wanted in "LICENSE-GCC-runtime.txt:GCC RUNTIME LIBRARY EXCEPTION" "LICENSE-GCC-runtime.txt:GNU GENERAL PUBLIC LICENSE" \
      "LICENSE-mingw-w64.txt:mingw-w64-libraries/winpthreads" "LICENSE-mingw-w64.txt:License: expat" \
      "LICENSE-SDL2.txt:This software is provided 'as-is'"; do
    grep -qF "${wanted#*:}" "$folder/${wanted%%:*}" && pass "${wanted%%:*} holds \"${wanted#*:}\"" ||
      fail "${wanted%%:*} lacks \"${wanted#*:}\""
  done
  export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  # Wine maps the shared user data at a fixed address, which a randomised
  # layout now and then has taken already (as in the build's wine-run).
  fixed_layout_wine() { setarch "$(uname -m)" -R wine "$@"; }
  fixed_layout_wine wineboot --init >/dev/null 2>&1
  [ "$(fixed_layout_wine "$folder/zubzab-sim.exe" --version | tr -d '\r')" = "zubzab-sim $version" ] &&
    pass "the zip's zubzab-sim.exe says $version under wine" || fail "zubzab-sim.exe --version under wine"
  run_sim "$folder/zubzab-sim.exe" "$work/sim-windows" fixed_layout_wine
  check "the zip's zubzab-sim.exe writes what the native one writes" diff -r "$work/sim-native" "$work/sim-windows"
  wineserver -k 2>/dev/null
else
  echo "check-release: no Windows zip to check"
fi

# --- no builder's folder ---------------------------------------------------
# Neither the clone's folder, nor the cache SDL2 for Windows was built in.
for folder in "$here" "${XDG_CACHE_HOME:-$HOME/.cache}/zubzab"; do
  for zip in "$web" "$windows"; do
    [ -f "$zip" ] || continue
    if unzip -p "$zip" | grep -qaF "$folder"; then
      fail "$(basename "$zip") names the builder's folder $folder"
    else
      pass "$(basename "$zip") does not name $folder"
    fi
  done
done

echo "check-release: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
