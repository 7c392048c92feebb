#!/usr/bin/env bash
# `lxdict build` on generated TSV input: peak resident memory as a multiple of the input's
# size, and the time, plain and coded; a few runs each, the median time and the largest peak.
#
#   bench/build_memory.sh [ENTRIES] [RUNS]   (defaults 10000000 3)
#   LXDICT=path/to/lxdict to measure another build (default build/default/bin/lxdict)
#
# Everything is made in a private temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

entries=${1:-10000000}
runs=${2:-3}
lxdict=${LXDICT:-build/default/bin/lxdict}
for tool in perl /usr/bin/time "$lxdict"; do
  command -v "$tool" >/dev/null || { echo "build_memory: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-build-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Shuffled by a fixed multiplier, so that the build really sorts.
perl -e '
  my $n = shift;
  for my $i (0 .. $n - 1) {
    my $k = ($i * 7919) % $n;
    printf "hitz%07d\titzulpen%d,beste,hitz%d\n", $k, $k % 977, $k % 31;
  }
' "$entries" >"$work/entries.tsv"
input=$(stat -c %s "$work/entries.tsv")
echo "entries: $entries, input: $((input / 1024)) KB, runs: $runs"
for kind in plain coded; do
  flags=()
  [ "$kind" = coded ] && flags=(--coded)
  peak=0
  times=()
  for _ in $(seq "$runs"); do
    read -r kb secs < <(/usr/bin/time -f "%M %e" "$lxdict" build "${flags[@]}" \
      -o "$work/out.dic" "$work/entries.tsv" 2>&1 >/dev/null | tail -1)
    [ "$kb" -gt "$peak" ] && peak=$kb
    times+=("$secs")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  perl -e 'printf "  %-5s peak %d KB = %.2fx the input, median time %.2f s\n",
           $ARGV[0], $ARGV[1], $ARGV[1] * 1024 / $ARGV[2], $ARGV[3]' \
    "$kind" "$peak" "$input" "$median"
done
