#!/usr/bin/env bash
# The Debian packages do not depend on the folder they are built in: the source tree is copied
# into two folders of different names and depths, `dpkg-buildpackage -us -uc -b` builds each
# (both at once, half the cores each), and every .deb of one must be byte-identical to the
# other's, the debug symbols included. On a difference it names the files inside that differ
# and where a build path shows in them.
#
#   install/reproducible_test.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
half=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))

fail() { printf 'reproducibility test: %s\n' "$*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

export_tree() {
  mkdir -p "$1"
  git -C "$source_dir" ls-files -z -c -o --exclude-standard |
    (cd "$source_dir" && tar --null -T - -cf -) | tar -C "$1" -xf -
}
build_in() {
  (cd "$1" && DEB_BUILD_OPTIONS="parallel=$half" dpkg-buildpackage -us -uc -b >"$1.log" 2>&1) ||
    { tail -n 40 "$1.log"; return 1; }
}

first=$work/a/lexaro
second=$work/a-second-folder/further/down/lexaro
export_tree "$first"
export_tree "$second"
build_in "$first" & first_pid=$!
build_in "$second" & second_pid=$!
wait "$first_pid" || fail "dpkg-buildpackage failed in $first"
wait "$second_pid" || fail "dpkg-buildpackage failed in $second"

# Where two packages differ: the files inside, and any build folder named in them.
explain() {
  local one=$1 two=$2
  dpkg-deb -R "$one" "$work/x1" && dpkg-deb -R "$two" "$work/x2"
  diff -r -q "$work/x1" "$work/x2" || true
  grep -r -l -a -F -e "$first" -e "$second" "$work/x1" "$work/x2" | sed 's/^/build path in: /' ||
    true
}

count=0
for deb in "$(dirname "$first")"/*.deb; do
  other=$(dirname "$second")/$(basename "$deb")
  [ -f "$other" ] || fail "$(basename "$deb") was built in one folder only"
  if ! cmp -s "$deb" "$other"; then
    explain "$deb" "$other"
    fail "$(basename "$deb") differs between the two build folders"
  fi
  echo "$(basename "$deb"): identical from both folders ($(sha256sum <"$deb" | cut -c1-16))"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no package was built"
