#!/usr/bin/env bash
# Times the C analysis of a large corpus against a parse-only pass over the
# same files (best of N rounds, files preloaded), so the cost of the metric
# walk shows as a ratio, and against the analysis without the second parse of
# files with syntax errors, whose files it also counts both ways. Default
# corpus: every C header under /usr/include.
#
#   bench/c_parse_vs_analysis.sh [--repeat N] [PATH...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tree_sitter_corpus >/dev/null
args=("$@")
has_path=0
for a in "${args[@]}"; do case "$a" in --*|[0-9]*) ;; *) has_path=1 ;; esac; done
[ $has_path -eq 1 ] || args+=(/usr/include)
exec "$build/bench/tree_sitter_corpus" bench "${args[@]}"
