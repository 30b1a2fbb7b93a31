#!/usr/bin/env bash
# Functions written one right after the other, each ending on the byte where
# the next begins (minified JavaScript, generated PHP), against the same
# functions one per line: one row per language with the processor time
# (user + system) of `zarnu metrics` on N functions both ways and their
# ratio, then the time of a file of such functions of SIZE_MB megabytes.
#
#   bench/touching_spaces.sh [LANGUAGE...]     (js ts php rs; default all)
#   ZARNU=path/to/zarnu   binary to measure (default: the release build of
#                         this checkout, build/release/src/cli/zarnu)
#   BASELINE=path         a second binary measured in the same turns, for a
#                         before-and-after table
#   N=n                   functions per file (default 40000)
#   RUNS=n                runs per setting, alternating; the median counts
#                         (default 3)
#   SIZE_MB=n             size of the last column's file (default 1)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu="${ZARNU:-$here/build/release/src/cli/zarnu}"
baseline="${BASELINE:-}"
n="${N:-40000}"
runs="${RUNS:-3}"
size_mb="${SIZE_MB:-1}"
[[ -x "$zarnu" ]] || { echo "no zarnu binary at $zarnu" >&2; exit 1; }
[[ -z "$baseline" || -x "$baseline" ]] || { echo "no baseline binary at $baseline" >&2; exit 1; }
langs=("$@")
[[ ${#langs[@]} -gt 0 ]] || langs=(js ts php rs)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# generate LANG COUNT SEPARATOR FILE: COUNT functions joined by SEPARATOR;
# COUNT 0 fills SIZE_MB megabytes instead.
generate() {
    local lang=$1 count=$2 sep=$3 file=$4
    LANG_=$lang COUNT=$count SEP=$sep BYTES=$((size_mb * 1000000)) perl -e '
        my ($lang, $count, $sep, $bytes) = @ENV{qw(LANG_ COUNT SEP BYTES)};
        my %form = (js => q{function f%d(a){return a+%d}}, ts => q{function f%d(a:number){return a+%d}},
                    php => q{function f%d($a){return $a+%d;}}, rs => q{fn f%d(a:i32)->i32{a+%d}});
        my $out = $lang eq "php" ? "<?php\n" : "";
        for (my $i = 0; $count ? $i < $count : length($out) < $bytes; ++$i) {
            $out .= $sep if $i > 0;
            $out .= sprintf($form{$lang}, $i, $i);
        }
        print $out, "\n";' >"$file"
}

# cpu BINARY FILE: user + system seconds of one analysis.
cpu() {
    /usr/bin/time -o "$work/time" -f '%U %S' "$1" metrics "$2" >/dev/null 2>&1 || true
    awk '{ printf "%.2f", $1 + $2 }' "$work/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

binaries=("$zarnu")
[[ -n "$baseline" ]] && binaries+=("$baseline")
printf '%-8s %-10s %12s %12s %7s %12s\n' language binary "touching s" "per line s" ratio "${size_mb} MB s"
for lang in "${langs[@]}"; do
    case "$lang" in js | ts | php | rs) ext=$lang ;; *) echo "unknown language $lang" >&2; exit 2 ;; esac
    generate "$lang" "$n" '' "$work/touching.$ext"
    generate "$lang" "$n" $'\n' "$work/lines.$ext"
    generate "$lang" 0 '' "$work/big.$ext"
    declare -A times=()
    for ((r = 0; r < runs; ++r)); do
        for b in "${!binaries[@]}"; do
            for kind in touching lines big; do
                times[$b.$kind]+="$(cpu "${binaries[$b]}" "$work/$kind.$ext")"$'\n'
            done
        done
    done
    for b in "${!binaries[@]}"; do
        label=$([[ $b -eq 0 ]] && echo zarnu || echo baseline)
        t=$(printf '%s' "${times[$b.touching]}" | median)
        l=$(printf '%s' "${times[$b.lines]}" | median)
        g=$(printf '%s' "${times[$b.big]}" | median)
        printf '%-8s %-10s %12s %12s %7s %12s\n' "$lang" "$label" "$t" "$l" \
            "$(awk -v t="$t" -v l="$l" 'BEGIN { printf (l > 0 ? "%.2f" : "-"), t / l }')" "$g"
    done
    unset times
done
