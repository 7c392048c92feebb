#!/usr/bin/env bash
# The data of a Debian package's program folder (configuration, help files, dictionaries and
# analysers: everything but the programs and the module, which the build flags change) must be
# byte-identical to another build's program folder: the package makes its dictionaries from the
# same sources by the same steps as the developer's or the README's build.
#
#   install/compare_dictionaries.sh DEB PROGRAM-DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEB PROGRAM-DIR" >&2; exit 2; }
deb=$1 program_dir=$2

fail() { printf 'dictionary comparison: %s\n' "$*" >&2; exit 1; }
[ -f "$program_dir/LEXARO.CFG" ] || fail "no program folder at $program_dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"

same=0 differ=()
for file in "$work"/usr/lib/lexaro/*; do
  name=$(basename "$file")
  case $name in LEXARO.EXE | lexaro_hunspell | *.so) continue ;; esac
  if cmp -s "$file" "$program_dir/$name"; then
    same=$((same + 1))
  else
    differ+=("$name")
  fi
done
[ ${#differ[@]} -eq 0 ] ||
  fail "$(basename "$deb") and $program_dir differ in: ${differ[*]}"
[ "$same" -gt 0 ] || fail "$(basename "$deb") holds no data in /usr/lib/lexaro"
echo "$(basename "$deb"): its $same data files are those of $program_dir"
