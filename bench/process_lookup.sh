#!/usr/bin/env bash
# One word looked up as a whole process: `lxdict lookup` (plain and coded files) against
# `sdcv -n` on the same generated entries, words found and words missing, timed by hyperfine
# in many short rounds that run the commands in turn, so that a change in the machine's load
# falls on all of them; then each command's peak memory by /usr/bin/time. Each ratio is against
# sdcv in the same round (each command's median run); the summary gives their median over the
# rounds. Last, the cost per word of 10,000 words in one process (lxdict lookup FILE -).
#
#   bench/process_lookup.sh [ENTRIES] [ROUNDS] [RUNS]   (defaults 1000000 40 5)
#   LXDICT=path/to/lxdict to measure another build (default build/default/bin/lxdict)
#
# Everything is made in a private temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

entries=${1:-1000000}
rounds=${2:-40}
runs=${3:-5}
lxdict=${LXDICT:-build/default/bin/lxdict}
for tool in hyperfine sdcv perl /usr/bin/time "$lxdict"; do
  command -v "$tool" >/dev/null || { echo "process_lookup: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-process-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stardict/dic" "$work/home"

# The same entries for both: "hitzNNNNNNN<TAB>itzulpenA,beste,hitzB", and the peer's files
# (word list, its index of big-endian offsets and sizes, the definitions) from the same lines.
perl -e '
  my ($n, $dir) = @ARGV;
  open my $tsv, ">", "$dir/entries.tsv" or die;
  open my $dict, ">", "$dir/stardict/dic/bench.dict" or die;
  open my $idx, ">:raw", "$dir/stardict/dic/bench.idx" or die;
  my $at = 0;
  for my $i (0 .. $n - 1) {
    my $word = sprintf("hitz%07d", $i);
    my @t = ("itzulpen" . ($i % 977), "beste", "hitz" . ($i % 31));
    print $tsv "$word\t" . join(",", @t) . "\n";
    my $text = join(", ", @t);
    print $dict $text;
    print $idx $word . "\0" . pack("NN", $at, length $text);
    $at += length $text;
  }
  close $idx;
  my $size = -s "$dir/stardict/dic/bench.idx";
  open my $ifo, ">", "$dir/stardict/dic/bench.ifo" or die;
  print $ifo "StarDict\x27s dict ifo file\nversion=2.4.2\nbookname=bench\n",
             "wordcount=$n\nidxfilesize=$size\nsametypesequence=m\n";
' "$entries" "$work"
"$lxdict" build -o "$work/plain.dic" "$work/entries.tsv" >/dev/null
"$lxdict" build --coded -o "$work/coded.dic" "$work/entries.tsv" >/dev/null

found=$(printf 'hitz%07d' $((entries * 2 / 3)))
missing="${found}x"
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache"
peer="sdcv -n -x -e --utf8-output --data-dir $work/stardict"
names=(sdcv-found lxdict-plain-found lxdict-coded-found sdcv-missing lxdict-plain-missing
       lxdict-coded-missing)
commands=("$peer $found" "$lxdict lookup $work/plain.dic $found"
          "$lxdict lookup $work/coded.dic $found" "$peer $missing"
          "$lxdict lookup $work/plain.dic $missing" "$lxdict lookup $work/coded.dic $missing")

# The peer's own first run writes its cache; it must not count.
$peer "$found" >/dev/null

echo "entries: $entries, rounds: $rounds, runs per command and round: $runs"
for round in $(seq "$rounds"); do
  args=()
  for i in "${!commands[@]}"; do
    args+=(--command-name "${names[$i]}" "${commands[$i]}")
  done
  hyperfine -N --warmup 1 --runs "$runs" --style none --export-json "$work/round-$round.json" \
    "${args[@]}" >/dev/null 2>&1
done
bench/summarise_rounds.pl '(?!sdcv)(.*)-(found|missing)=sdcv-$2' -- "$work"/round-*.json

# Peak resident memory: the largest of a few runs of each.
echo "peak memory (KB, largest of 5 runs):"
for i in "${!commands[@]}"; do
  peak=0
  for _ in 1 2 3 4 5; do
    # shellcheck disable=SC2086
    kb=$(/usr/bin/time -f %M ${commands[$i]} 2>&1 >/dev/null | tail -1)
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "  ${names[$i]}: $peak"
done

# Many words in one process, once `lxdict lookup FILE -` reads them from standard input (one a
# line): against sdcv given the same words as arguments. Per word: the time for 10,000 words less
# the time for one, over 9,999, so that starting the process does not count.
lines=$(printf '%s\n' "$found" "$missing" |
  "$lxdict" lookup --json "$work/plain.dic" - 2>/dev/null | wc -l || true)
if [ "$lines" = 2 ]; then
  perl -e '
    my ($n, $count) = @ARGV;
    for my $i (1 .. $count) {
      my $k = ($i * 7919) % $n;
      printf "hitz%07d%s\n", $k, $i % 2 ? "" : "x";  # every other word missing
    }
  ' "$entries" 10000 >"$work/words.txt"
  head -1 "$work/words.txt" >"$work/word.txt"
  batch=()
  for list in word words; do
    batch+=(--command-name "sdcv-$list" "$peer \$(cat $work/$list.txt) >/dev/null")
    for kind in plain coded; do
      batch+=(--command-name "lxdict-$kind-$list"
              "$lxdict lookup $work/$kind.dic - <$work/$list.txt >/dev/null")
    done
  done
  hyperfine --warmup 2 --runs 20 --style none --export-json "$work/batch.json" "${batch[@]}" \
    >/dev/null 2>&1
  perl -MJSON::PP -e '
    local $/; open my $f, "<", $ARGV[0] or die; my $r = decode_json(<$f>)->{results};
    my %t = map { $_->{command} => $_->{median} } @$r;
    my %per = map { $_ => ($t{"$_-words"} - $t{"$_-word"}) / 9999 }
      qw(sdcv lxdict-plain lxdict-coded);
    printf "per word in one process (10,000 words): sdcv %.1f us", 1e6 * $per{sdcv};
    printf ", lxdict %s %.1f us (%.2fx)", $_, 1e6 * $per{"lxdict-$_"},
      $per{"lxdict-$_"} / $per{sdcv} for qw(plain coded);
    print "\n";
  ' "$work/batch.json"
else
  echo "per word in one process: lxdict lookup FILE - is not there yet"
fi
