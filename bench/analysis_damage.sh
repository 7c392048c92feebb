#!/usr/bin/env bash
# Damaged analysis files as a user meets them: `lxdict lookup --analyser BAD LEXARO.EUI WORD`
# with eu-en.lxa cut short at 40 random places, with 40 sets of 64 flipped bits, with random
# bytes after its 80-byte header (10 files), and as a 2 GB file (sparse) behind its header.
# Each run must end by itself, without a signal; reported: how many were refused (status 2),
# how many answered, the slowest run and the largest peak memory, against the sound file's.
#
#   bench/analysis_damage.sh   (LXDICT=..., PROGRAM_DIR=... for another build)
set -euo pipefail
cd "$(dirname "$0")/.."
lxdict=${LXDICT:-build/default/bin/lxdict}
program=${PROGRAM_DIR:-build/default/lexaro}
for tool in "$lxdict" /usr/bin/time perl truncate; do
  command -v "$tool" >/dev/null || { echo "analysis_damage: $tool is missing" >&2; exit 2; }
done
for f in "$program/eu-en.lxa" "$program/LEXARO.EUI"; do
  [ -f "$f" ] || { echo "analysis_damage: no $f" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-analysis-damage-XXXXXX")
trap 'rm -rf "$work"' EXIT

perl -e '
  my ($from, $dir) = @ARGV;
  open my $in, "<:raw", $from or die; local $/; my $good = <$in>;
  srand(23);
  my $put = sub { open my $o, ">:raw", "$dir/$_[0]" or die; print $o $_[1]; };
  $put->(sprintf("cut-%02d.lxa", $_), substr($good, 0, int(rand(length $good)))) for 1 .. 40;
  for my $i (1 .. 40) {
    my $b = $good;
    for (1 .. 64) { my $at = int(rand(length $b)); vec($b, $at * 8 + int(rand(8)), 1) ^= 1; }
    $put->(sprintf("flip-%02d.lxa", $i), $b);
  }
  for my $i (1 .. 10) {
    my $b = substr($good, 0, 80);
    $b .= chr(int(rand(256))) while length $b < length $good;
    $put->(sprintf("noise-%02d.lxa", $i), $b);
  }
  $put->("huge.lxa", substr($good, 0, 80));
' "$program/eu-en.lxa" "$work"
truncate -s 2G "$work/huge.lxa"

run() {  # prints "status seconds kilobytes"
  /usr/bin/time -f "%e %M" -o "$work/time" "$lxdict" lookup --analyser "$1" \
    "$program/LEXARO.EUI" "etxeetakoekin gizonak ETXEAN" >/dev/null 2>&1 && status=0 || status=$?
  echo "$status $(cat "$work/time" | tail -1)"
}
read -r _ sound_s sound_kb <<<"$(run "$program/eu-en.lxa")"
refused=0 answered=0 signals=0 slowest=0.00 largest=0
for f in "$work"/*.lxa; do
  read -r status s kb <<<"$(run "$f")"
  case $status in
    0) answered=$((answered + 1)) ;;
    2) refused=$((refused + 1)) ;;
    *) signals=$((signals + 1)); echo "  $(basename "$f"): status $status" ;;
  esac
  slowest=$(perl -e 'print $ARGV[0] > $ARGV[1] ? $ARGV[0] : $ARGV[1]' "$s" "$slowest")
  [ "$kb" -gt "$largest" ] && largest=$kb
done
echo "damaged files: $((refused + answered + signals)); refused $refused, answered $answered," \
     "ended otherwise $signals; slowest ${slowest} s, largest peak $largest KB" \
     "(the sound file: ${sound_s} s, $sound_kb KB)"
[ "$signals" = 0 ]
