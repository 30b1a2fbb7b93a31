#!/usr/bin/env bash
# Runs `zarnu metrics` on every .py file of a Python standard library (its
# site-packages left out) and lists the files whose run did not end with
# status 0 (clean) or 1 (syntax diagnostics): crashes, invariant stops,
# hangs. Not run by CI.
#
#   bench/python_stdlib.sh [ZARNU] [DIR] [JOBS]
#
# ZARNU defaults to build/release/src/cli/zarnu, DIR to /usr/lib/python3.11.
set -uo pipefail
cd "$(dirname "$0")/.."
zarnu=${1:-build/release/src/cli/zarnu}
dir=${2:-/usr/lib/python3.11}
jobs=${3:-3}
limit=${ZARNU_BENCH_TIMEOUT:-60}
[ -x "$zarnu" ] || { echo "no executable at $zarnu" >&2; exit 2; }
[ -d "$dir" ] || { echo "no directory $dir" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export zarnu limit
start=$(date +%s.%N)
find "$dir" -name site-packages -prune -o -name '*.py' -type f -print0 |
  xargs -0 -P "$jobs" -n 1 sh -c '
    s=$(date +%s.%N)
    timeout "$limit" "$zarnu" metrics "$1" >/dev/null 2>&1
    rc=$?
    e=$(date +%s.%N)
    printf "%s\t%s\t%s\n" "$rc" "$(echo "$e - $s" | bc)" "$1"' sh >"$out/results.tsv"
end=$(date +%s.%N)

total=$(wc -l <"$out/results.tsv")
clean=$(awk -F'\t' '$1 == 0' "$out/results.tsv" | wc -l)
diag=$(awk -F'\t' '$1 == 1' "$out/results.tsv" | wc -l)
echo "files:              $total"
echo "clean (status 0):   $clean"
echo "diagnostics (1):    $diag"
echo "wall time:          $(echo "$end - $start" | bc) s with $jobs jobs"
echo "slowest files:"
sort -t$'\t' -k2 -g -r "$out/results.tsv" | head -5 | awk -F'\t' '{printf "  %8.3f s  %s\n", $2, $3}'
bad=$(awk -F'\t' '$1 != 0 && $1 != 1' "$out/results.tsv")
if [ -n "$bad" ]; then
  echo "FAILED runs (status, seconds, file):"
  echo "$bad"
  exit 1
fi
echo "no crash, stop or timeout"
