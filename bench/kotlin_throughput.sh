#!/usr/bin/env bash
# Kotlin throughput of `zarnu top-offenders` on one job over the Kotlin sample
# corpus of bench/kotlin_corpus.sh (react-native and expo-modules-core, about
# 1,000 files and 3.95 MB), in MB of source per CPU second (user + sys), with
# the start-up (a run over one small Kotlin file) taken off:
#   one pass  the corpus in one process: the prediction cache starts from its
#             trained seed and learns the corpus's predictions on the way, so
#             this includes filling it;
#   warm      the corpus again, in the same process, after it was read once:
#             the run over the corpus and a copy of it, less the one pass.
#             Files are taken largest first, so each copy follows its
#             original and finds its predictions cached.
# Each figure is the median of RUNS runs, each printed with the load average;
# with BASE, that build and this one alternate (A/B/A/B). Not run by CI.
#
#   bench/kotlin_throughput.sh [ZARNU]
#   BASE=path/to/zarnu   a build to compare with
#   RUNS=3               runs per figure
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=${RUNS:-3}
zarnu=${1:-"$here/build/release/src/cli/zarnu"}
[[ -x "$zarnu" ]] || { echo "no zarnu binary at $zarnu" >&2; exit 1; }

. "$here/bench/npm_corpus_lib.sh"
corpus="$here/build/bench/kotlin_corpus"
kotlin_npm_corpus "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small" "$work/twice"
printf 'fun f(a: Int): Int {\n    return a + 1\n}\n' >"$work/small/a.kt"
cp -r "$corpus" "$work/twice/first"
cp -r "$corpus" "$work/twice/second"
bytes=$(find "$corpus" -type f \( -name '*.kt' -o -name '*.kts' \) -print0 | du -cb --files0-from=- | tail -n 1 | cut -f1)

# CPU seconds of one run of `zarnu` ($1) over folder $2.
cpu_seconds() {
    /usr/bin/time -f "%U %S" -o "$work/time.txt" "$1" top-offenders --metric cyclomatic -j 1 "$2" >/dev/null 2>&1 || true
    awk '{ printf "%.2f", $1 + $2 }' "$work/time.txt"
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

builds=("$zarnu")
[[ -n "${BASE:-}" ]] && builds=("$BASE" "$zarnu")
declare -A start once twice
for ((r = 1; r <= runs; r++)); do
    for b in "${builds[@]}"; do
        s=$(cpu_seconds "$b" "$work/small")
        o=$(cpu_seconds "$b" "$corpus")
        t=$(cpu_seconds "$b" "$work/twice")
        start[$b]+=" $s"
        once[$b]+=" $o"
        twice[$b]+=" $t"
        printf 'run %d %s: start-up %s s, one pass %s s, twice %s s (load %s)\n' "$r" "$b" "$s" "$o" "$t" \
            "$(cut -d' ' -f1-3 /proc/loadavg)"
    done
done
echo "== $((bytes / 1000)) KB of Kotlin, medians of $runs runs, MB per CPU second"
for b in "${builds[@]}"; do
    s=$(echo "${start[$b]}" | median)
    o=$(echo "${once[$b]}" | median)
    t=$(echo "${twice[$b]}" | median)
    awk -v b="$b" -v n="$bytes" -v s="$s" -v o="$o" -v t="$t" 'BEGIN {
        printf "%s: one pass %.2f s, %.3f MB/s; warm %.2f s, %.3f MB/s\n", b, o - s, n / 1e6 / (o - s), t - o,
            n / 1e6 / (t - o) }'
done
