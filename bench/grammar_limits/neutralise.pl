#!/usr/bin/perl
# Rewrites a source file so that the constructs of a rules file are gone:
# each rule's matches become spaces (line feeds kept) or its replacement text.
# Prints the rewritten text on stdout and, on stderr, one line per rule that
# matched ("FORM<TAB>COUNT").
#
#   neutralise.pl RULES FILE > OUT
#
# A rules line is FORM<TAB>PERL-REGEX[<TAB>REPLACEMENT]; `$1` in the
# replacement stands for the first group. Lines starting with `#` and empty
# lines are skipped.
use strict;
use warnings;

my ($rules_path, $file) = @ARGV;
die "usage: neutralise.pl RULES FILE\n" unless defined $file;

open(my $rf, '<', $rules_path) or die "$rules_path: $!\n";
my @rules;
while (my $line = <$rf>) {
    chomp $line;
    next if $line =~ /^\s*(#|$)/;
    my ($form, $re, $replacement) = split /\t/, $line, 3;
    die "$rules_path: no regex in line $.\n" unless defined $re && length $re;
    push @rules, [$form, qr/$re/m, $replacement];
}
close $rf;

open(my $in, '<:raw', $file) or die "$file: $!\n";
my $text = do { local $/; <$in> };
close $in;

sub blank {
    my ($s) = @_;
    $s =~ tr/\n/ /c;
    return $s;
}

for my $rule (@rules) {
    my ($form, $re, $replacement) = @$rule;
    my $count = 0;
    if (defined $replacement && length $replacement) {
        $count = ($text =~ s/$re/my $g = defined $1 ? $1 : ''; (my $r = $replacement) =~ s{\$1}{$g}g; $r/ge);
    } else {
        $count = ($text =~ s/$re/blank($&)/ge);
    }
    print STDERR "$form\t$count\n" if $count;
}
binmode STDOUT, ':raw';
print $text;
