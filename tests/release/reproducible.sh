#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the release files are the same bytes from any clone at any
# time: makes them with scripts/release from a fresh clone of the commit
# checked out, in a folder at another path, and compares every file (and
# SHA256SUMS) with those in DIST, made earlier from another clone. Without
# DIST, it makes them twice, from two clones at two paths, one after the
# other. The clones build everything afresh; only the caches are shared
# (SDL2 for Windows and the like, ~/.cache/zubzab or $XDG_CACHE_HOME).
#
#   reproducible.sh [DIST]
#
# ZUBZAB_JOBS is passed on to the builds.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zubzab-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$here" rev-parse HEAD)

# release_from_clone FOLDER: the release files of a fresh clone of the
# commit, made in FOLDER/zubzab; prints where they are.
release_from_clone() {
  local clone=$1/zubzab
  mkdir -p "$1"
  git init -q "$clone"
  git -C "$clone" fetch -q "$here" "$commit"
  git -C "$clone" checkout -q --detach FETCH_HEAD
  echo "reproducible: making the release files in $clone" >&2
  # Each clone takes its times from the commit, as a builder's would.
  if ! (cd "$clone" && env -u SOURCE_DATE_EPOCH scripts/release >"$1/release.log" 2>&1); then
    tail -n 40 "$1/release.log" >&2
    echo "reproducible: scripts/release failed in $clone" >&2
    return 1
  fi
  echo "$clone/dist"
}

if [ $# -ge 1 ]; then
  first=$(cd "$1" && pwd)
else
  first=$(release_from_clone "$work/first")
fi
# Another path, of another length, and a later time.
second=$(release_from_clone "$work/second-clone/at-another-path")

(cd "$first" && sha256sum -- *) >"$work/first.sums"
(cd "$second" && sha256sum -- *) >"$work/second.sums"
echo "reproducible: from $first:"
cat "$work/first.sums"
echo "reproducible: from $second:"
cat "$work/second.sums"
if diff -u "$work/first.sums" "$work/second.sums" >&2; then
  echo "reproducible: all $(wc -l <"$work/first.sums") files are the same"
  exit 0
fi
# Where the zips differ, file by file.
for zip in "$first"/*.zip; do
  other=$second/$(basename "$zip")
  [ -f "$other" ] && ! cmp -s "$zip" "$other" || continue
  echo "reproducible: $(basename "$zip") differs:" >&2
  diff <(zipinfo -l "$zip" | tail -n +3) <(zipinfo -l "$other" | tail -n +3) >&2 || true
  mkdir -p "$work/a" "$work/b"
  unzip -q -o "$zip" -d "$work/a" && unzip -q -o "$other" -d "$work/b"
  diff -rq "$work/a" "$work/b" >&2 || true
done
echo "reproducible: FAIL: the release files differ between the two clones" >&2
exit 1
