#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that everything that names ZubZab's version names the project's,
# the one in CMakeLists.txt, and that the release's date is one too:
# debian/changelog, NEWS.md's newest release, both programs' --version, the
# AppStream entry's newest release and the manual pages' headers.
#
#   check-versions.sh ZUBZAB ZUBZAB_SIM METAINFO MAN_PAGE...
#
# The files are a build's or an unpacked package's (the pages may be
# gzipped). Each found version and date is printed; any that differs fails.
set -uo pipefail
[ $# -ge 4 ] || { echo "usage: check-versions.sh ZUBZAB ZUBZAB_SIM METAINFO MAN_PAGE..." >&2; exit 2; }
here=$(cd "$(dirname "$0")/../.." && pwd)
zubzab=$1 sim=$2 metainfo=$3
shift 3

version=$(sed -n 's/^project(ZubZab VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || { echo "check-versions: no project version in CMakeLists.txt" >&2; exit 1; }
news=$(sed -n 's/^## \([0-9.]*\) (\([0-9-]*\))$/\1 \2/p' "$here/NEWS.md" | head -n1)
date=${news#* }
# The changelog's first entry: its version, and its day as YYYY-MM-DD.
changelog_version=$(sed -n '1s/^zubzab (\([^)]*\)).*/\1/p' "$here/debian/changelog")
changelog_date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$here/debian/changelog" | head -n1)" +%F 2>/dev/null)
# The newest <release> is the first.
release=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -n1)

echo "check-versions: the project is at $version (CMakeLists.txt), released on $date (NEWS.md)"
found=(
  "NEWS.md's newest release|${news% *}|$date"
  "debian/changelog|$changelog_version|$changelog_date"
  "zubzab --version|$("$zubzab" --version 2>&1 | head -n1 | sed -n 's/^zubzab //p')|$date"
  "zubzab-sim --version|$("$sim" --version 2>&1 | sed -n 's/^zubzab-sim //p')|$date"
  "the AppStream entry's newest release|$(sed -n 's/.*version="\([^"]*\)".*/\1/p' <<<"$release")|$(sed -n 's/.*date="\([^"]*\)".*/\1/p' <<<"$release")"
)
for page; do
  header=$(zcat -f "$page" | grep -m1 '^\.TH ')
  # .TH NAME SECTION "DATE" "ZubZab VERSION" "Games"
  found+=("$(basename "$page")'s header|$(sed -n 's/.* "ZubZab \([^"]*\)" .*/\1/p' <<<"$header")|$(sed -n 's/^\.TH [^ ]* [0-9] "\([^"]*\)".*/\1/p' <<<"$header")")
done

failures=0
for entry in "${found[@]}"; do
  IFS='|' read -r what its_version its_date <<<"$entry"
  if [ "$its_version" = "$version" ] && [ "$its_date" = "$date" ]; then
    echo "check-versions: ok: $what: $its_version of $its_date"
  else
    echo "check-versions: FAIL: $what says version '$its_version' of '$its_date'; the project is at $version of $date" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
