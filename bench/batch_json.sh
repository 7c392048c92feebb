#!/usr/bin/env bash
# What --json costs a batch: `lxdict lookup --json FILE -` against `lxdict lookup FILE -` on the
# same 10,000 words (every other one missing) of a generated dictionary, timed by hyperfine in
# one run. The cost per word is the time for 10,000 words less the time for one, over 9,999, so
# that starting the process does not count; the figure is the JSON batch's cost per word over
# the plain batch's.
#
#   bench/batch_json.sh [ENTRIES] [RUNS]   (defaults 1000000 20)
#   LXDICT=path/to/lxdict to measure another build (default build/default/bin/lxdict);
#   LXDICT_OTHER=path/to/lxdict measures a second build in the same run, for a before and after.
set -euo pipefail
cd "$(dirname "$0")/.."

entries=${1:-1000000}
runs=${2:-20}
lxdict=${LXDICT:-build/default/bin/lxdict}
other=${LXDICT_OTHER:-}
for tool in hyperfine perl "$lxdict" ${other:+"$other"}; do
  command -v "$tool" >/dev/null || { echo "batch_json: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-batch-json-XXXXXX")
trap 'rm -rf "$work"' EXIT
perl -e '
  my ($n) = @ARGV;
  printf "hitz%07d\titzulpen%d,beste,hitz%d\n", $_, $_ % 977, $_ % 31 for 0 .. $n - 1;
' "$entries" >"$work/entries.tsv"
"$lxdict" build -o "$work/plain.dic" "$work/entries.tsv" >/dev/null
perl -e '
  my ($n, $count) = @ARGV;
  printf "hitz%07d%s\n", ($_ * 7919) % $n, $_ % 2 ? "" : "x" for 1 .. $count;
' "$entries" 10000 >"$work/words.txt"
head -1 "$work/words.txt" >"$work/word.txt"

builds=(this)
binaries=("$lxdict")
if [ -n "$other" ]; then
  builds+=(other)
  binaries+=("$other")
fi
args=()
for b in "${!builds[@]}"; do
  for list in word words; do
    args+=(--command-name "${builds[$b]}-plain-$list"
           "${binaries[$b]} lookup $work/plain.dic - <$work/$list.txt >/dev/null"
           --command-name "${builds[$b]}-json-$list"
           "${binaries[$b]} lookup --json $work/plain.dic - <$work/$list.txt >/dev/null")
  done
done
hyperfine --warmup 2 --runs "$runs" --style none --export-json "$work/batch.json" "${args[@]}" \
  >/dev/null 2>&1
perl -MJSON::PP -e '
  local $/; open my $f, "<", shift or die; my $r = decode_json(<$f>)->{results};
  my %t = map { $_->{command} => $_->{median} } @$r;
  for my $b (@ARGV) {
    my %per = map { $_ => ($t{"$b-$_-words"} - $t{"$b-$_-word"}) / 9999 } qw(plain json);
    printf "%s: per word, plain %.2f us, json %.2f us: json costs %.2fx the plain batch\n",
      $b, 1e6 * $per{plain}, 1e6 * $per{json}, $per{json} / $per{plain};
  }
' "$work/batch.json" "${builds[@]}"
