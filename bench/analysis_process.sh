#!/usr/bin/env bash
# Inflected words as whole processes, on the real dictionaries and their analysis files:
#   1. `lxdict lookup --analyser` of an inflected word against the same command on an exact
#      headword, per dictionary;
#   2. `lxdict find WORD` over the program folder's four dictionaries (a headword and an
#      inflected word) against `sdcv -n -e` on the same four dictionaries made StarDict;
#   3. the peak resident memory of `lxdict find` of a word that no dictionary holds (so that
#      all four analysers are used) against the same with a configuration without analysers.
# Timed by hyperfine in short rounds that run the commands in turn, so that a change in the
# machine's load falls on all of them; each ratio is of medians in the same round, and the
# summary gives their median over the rounds.
#
#   bench/analysis_process.sh [ROUNDS] [RUNS]   (defaults 20 5)
#   LXDICT=path/to/lxdict, PROGRAM_DIR=path/to/program/folder for another build
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-20}
runs=${2:-5}
lxdict=${LXDICT:-build/default/bin/lxdict}
program=${PROGRAM_DIR:-build/default/lexaro}
for tool in hyperfine sdcv perl /usr/bin/time "$lxdict"; do
  command -v "$tool" >/dev/null || { echo "analysis_process: $tool is missing" >&2; exit 2; }
done
for f in LEXARO.CFG LEXARO.EUI LEXARO.IEU LEXARO.EUG LEXARO.GEU eu-en.lxa eng-spa.lxa eu-es.lxa \
         es-eu.lxa; do
  [ -f "$program/$f" ] || { echo "analysis_process: no $program/$f" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-analysis-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stardict" "$work/home" "$work/plain"
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local"

# The four dictionaries as StarDict: each one's entries as lxdict dumps them, sorted as StarDict
# looks them up (ASCII case-blind, then by byte), its index of big-endian offsets and sizes.
for ext in EUI IEU EUG GEU; do
  mkdir -p "$work/stardict/$ext"
  "$lxdict" dump "$program/LEXARO.$ext" >"$work/$ext.tsv"
  perl -e '
    my ($tsv, $dir, $name) = @ARGV;
    open my $in, "<", $tsv or die;
    my %def;
    while (<$in>) { chomp; my ($w, $t) = split /\t/, $_, 2; $def{$w} .= ($def{$w} ? "; " : "") . $t; }
    my @words = sort { lc($a) cmp lc($b) || $a cmp $b } keys %def;
    open my $dict, ">", "$dir/$name.dict" or die;
    open my $idx, ">:raw", "$dir/$name.idx" or die;
    my $at = 0;
    for my $w (@words) {
      print $dict $def{$w};
      print $idx $w . "\0" . pack("NN", $at, length $def{$w});
      $at += length $def{$w};
    }
    close $idx;
    my $size = -s "$dir/$name.idx";
    open my $ifo, ">", "$dir/$name.ifo" or die;
    print $ifo "StarDict\x27s dict ifo file\nversion=2.4.2\nbookname=$name\n",
               "wordcount=" . scalar(@words) . "\nidxfilesize=$size\nsametypesequence=m\n";
  ' "$work/$ext.tsv" "$work/stardict/$ext" "$ext"
done
# The program folder's configuration without its analysers, beside the same dictionaries.
for f in "$program"/LEXARO.*; do ln -s "$(realpath "$f")" "$work/plain/$(basename "$f")"; done
rm "$work/plain/LEXARO.CFG"
sed '/^\[Analizatzaileak\]/,$d' "$program/LEXARO.CFG" >"$work/plain/LEXARO.CFG"

peer="sdcv -n -x -e --utf8-output --data-dir $work/stardict"
find="$lxdict find --config $program/LEXARO.CFG"
names=() commands=()
add() { names+=("$1"); commands+=("$2"); }
for d in "EUI eu-en etxean etxe" "IEU eng-spa houses house" "EUG eu-es gizonak gizon" \
         "GEU es-eu casas casa"; do
  read -r ext analyser inflected exact <<<"$d"
  add "lookup-$ext-exact" "$lxdict lookup --analyser $program/$analyser.lxa $program/LEXARO.$ext $exact"
  add "lookup-$ext-inflected" "$lxdict lookup --analyser $program/$analyser.lxa $program/LEXARO.$ext $inflected"
done
add "sdcv-headword" "$peer etxe"
add "find-headword" "$find etxe"
add "sdcv-inflected" "$peer etxean"
add "find-inflected" "$find etxean"

$peer etxe >/dev/null  # the peer's first run writes its cache; it must not count
echo "rounds: $rounds, runs per command and round: $runs"
for round in $(seq "$rounds"); do
  args=()
  for i in "${!commands[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
  hyperfine -N -i --warmup 1 --runs "$runs" --style none --export-json "$work/round-$round.json" \
    "${args[@]}" >/dev/null 2>&1
done
bench/summarise_rounds.pl 'lookup-(\w+)-inflected=lookup-$1-exact' 'find-(\w+)=sdcv-$1' -- "$work"/round-*.json

# Peak resident memory of a word that every dictionary analyses (none holds it), with the four
# analysers and without: the largest of 5 runs each.
peak() {
  local most=0 kb
  for _ in 1 2 3 4 5; do
    # shellcheck disable=SC2086
    kb=$(/usr/bin/time -f %M $1 2>&1 >/dev/null | tail -1)
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo "$most"
}
with=$(peak "$find etxeetakoekin")
without=$(peak "$lxdict find --config $work/plain/LEXARO.CFG etxeetakoekin")
echo "peak memory of find with all four analysers in use: $with KB; without analysers: $without KB;" \
     "the analysers: $(( with - without )) KB"
