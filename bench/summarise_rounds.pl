#!/usr/bin/perl
# Summarises rounds of hyperfine runs (their --export-json files): per command, the median over
# the rounds of its time per process and of its ratio to its peer in the same round, with the
# lowest and highest ratio of a round. Measuring a command and its peer in the same round keeps
# the machine's load out of the ratio.
#
#   summarise_rounds.pl RULE... -- ROUND.json...
#
# A RULE, REGEX=PEER, names the peer of each command whose name REGEX matches, with $1, $2 ...
# for its groups: 'find-(\w+)=sdcv-$1'. A command that no rule matches has no ratio.
use strict;
use warnings;
use JSON::PP;

my @rules;
while (@ARGV && $ARGV[0] ne "--") {
    my ($regex, $peer) = split /=/, shift @ARGV, 2;
    push @rules, [qr/^$regex$/, $peer];
}
shift @ARGV;

sub peer_of {
    my ($name) = @_;
    for my $rule (@rules) {
        if (my @groups = $name =~ $rule->[0]) {
            (my $peer = $rule->[1]) =~ s/\$(\d)/$groups[$1 - 1]/g;
            return $peer;
        }
    }
    return undef;
}

sub median { my @v = sort { $a <=> $b } @_; return $v[$#v / 2]; }

my (%ms, %ratio);
for my $file (@ARGV) {
    local $/;
    open my $f, "<", $file or die "$file: $!\n";
    my %t = map { $_->{command} => $_->{median} } @{decode_json(<$f>)->{results}};
    for my $name (keys %t) {
        push @{$ms{$name}}, 1e3 * $t{$name};
        my $peer = peer_of($name);
        push @{$ratio{$name}}, $t{$name} / $t{$peer} if defined $peer && $t{$peer};
    }
}
print "median over the rounds (time per process; ratio to its peer in the same round):\n";
for my $name (sort keys %ms) {
    printf "  %-24s %7.3f ms", $name, median(@{$ms{$name}});
    if ($ratio{$name}) {
        my @r = sort { $a <=> $b } @{$ratio{$name}};
        printf "  %.2fx %s (rounds: %.2f .. %.2f)", median(@r), peer_of($name), $r[0], $r[-1];
    }
    print "\n";
}
