#!/usr/bin/env bash
# The look-up benchmark's ratios at 1,000,000 entries, from one run whose repetitions take turns
# (random interleaving), each figure the median of its repetitions:
#   engine / memory-map floor, many look-ups in one process and the first of a process;
#   engine / strict floor (the same search on the map, nothing copied: BM_StrictLookup);
#   the engine less the dialog's share (BM_DialogWork) / floor: the look-up itself;
#   the dialog's share / the look-up itself; and the pread baseline's time.
#
#   bench/lookup_ratios.sh [REPETITIONS]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-9}
out=$(mktemp "${TMPDIR:-/tmp}/lexaro-lookup-ratios-XXXXXX.json")
trap 'rm -f "$out"' EXIT
build/default/bench/bench_lookup --benchmark_filter='entries:1000000/|DialogWork' \
  --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_format=json --benchmark_out="$out" \
  --benchmark_out_format=json >/dev/null
perl -MJSON::PP -e '
  local $/; open my $f, "<", $ARGV[0] or die;
  (my $json = <$f>) =~ s/(?<=[:\s])-?(nan|inf)\b/null/gi;  # statistics of constant counters
  my %t;
  for my $b (@{decode_json($json)->{benchmarks}}) {
    next unless ($b->{aggregate_name} // "") eq "median";
    (my $name = $b->{run_name}) =~ s{/entries:1000000}{};
    $t{$name} = $b->{cpu_time};  # ns
  }
  for my $coded (0, 1) {
    for my $missing (0, 1) {
      my $dialog = $t{"BM_DialogWork/missing:$missing"};
      my $k = "/coded:$coded/missing:$missing";
      my ($e, $m, $s, $p, $ef, $mf) = map { $t{$_ . $k} }
        qw(BM_EngineLookup BM_MmapLookup BM_StrictLookup BM_PreadLookup BM_EngineFirstLookup
           BM_MmapFirstLookup);
      printf "%-5s %-7s many: engine %.2f us = %.2fx floor %.2f us, %.2fx strict floor " .
             "%.2f us; less the dialog (%.2f us) %.2fx floor, %.2fx strict; dialog %.2fx the " .
             "look-up; pread baseline %.2f us | first: %.2f us = %.2fx floor %.2f us\n",
        $coded ? "coded" : "plain", $missing ? "missing" : "found",
        $e / 1e3, $e / $m, $m / 1e3, $e / $s, $s / 1e3, $dialog / 1e3, ($e - $dialog) / $m,
        ($e - $dialog) / $s, $dialog / ($e - $dialog), $p / 1e3,
        $ef / 1e3, $ef / $mf, $mf / 1e3;
    }
  }
' "$out"
