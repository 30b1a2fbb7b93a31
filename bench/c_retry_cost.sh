#!/usr/bin/env bash
# What the macro retry costs: the C analysis with the retry over the same
# analysis without it, on a fixed sample of files drawn by a seed from the
# C and header files under /usr/include and from the C sources under
# /work/corpora/c (quilt's .pc copies left out). Two figures:
# - instructions of the analysis loop alone (callgrind, files preloaded, one
#   process, one thread, the same binary with the retry on and off), which
#   load on the machine cannot spoil;
# - CPU time of that loop, retry on and off in turn (A/B/A/B), median of the
#   rounds, printed with the load average.
# The sample's files with a first-parse error (those the retry reads) are
# counted too. KEEP_CALLGRIND=DIR keeps callgrind's output files there, for
# callgrind_annotate.
#
#   bench/c_retry_cost.sh [--seed S] [--headers N] [--sources N] [--rounds R] [--no-callgrind]
set -euo pipefail
cd "$(dirname "$0")/.."
seed=84 headers=300 sources=150 rounds=5 callgrind=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --headers) headers=$2; shift 2 ;;
    --sources) sources=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --no-callgrind) callgrind=0; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tree_sitter_corpus >/dev/null
tool="$build/bench/tree_sitter_corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A stream of bytes fixed by the seed, for shuf.
random_bytes() { openssl enc -aes-256-ctr -pass "pass:$seed" -nosalt -pbkdf2 </dev/zero 2>/dev/null; }
find /usr/include -type f \( -name '*.c' -o -name '*.h' \) | LC_ALL=C sort |
  shuf -n "$headers" --random-source=<(random_bytes) | LC_ALL=C sort >"$work/headers"
find /work/corpora/c -type f \( -name '*.c' -o -name '*.h' \) -not -path '*/.pc/*' | LC_ALL=C sort |
  shuf -n "$sources" --random-source=<(random_bytes) | LC_ALL=C sort >"$work/sources"
cat "$work/headers" "$work/sources" >"$work/list"
describe() {
  local retried size
  retried=$("$tool" retry --files "@$work/$1" | grep -c '^first_parse_errors' || true)
  size=$(tr '\n' '\0' <"$work/$1" | du -cb --files0-from=- | tail -1 | cut -f1)
  echo "$1: $(wc -l <"$work/$1") files, $((size / 1024)) KiB, $retried with a first-parse error"
}
echo "sample drawn with seed $seed:"
describe headers
describe sources
if [ "$callgrind" -eq 1 ]; then
  # Instructions of analyze_all() alone, for a list and a mode.
  instructions() {
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*analyze_all*' \
      --callgrind-out-file="$work/callgrind.$1.$2" "$tool" cost "$2" "@$work/$1" >/dev/null 2>"$work/valgrind.log"
    grep -o 'Collected : [0-9]*' "$work/valgrind.log" | grep -o '[0-9]*$'
  }
  total_on=0 total_off=0
  for list in headers sources; do
    on=$(instructions "$list" on) off=$(instructions "$list" off)
    total_on=$((total_on + on)) total_off=$((total_off + off))
    awk -v l="$list" -v on="$on" -v off="$off" \
      'BEGIN { printf "instructions (callgrind) %s: retry on %.3f G, off %.3f G: ratio %.3f\n", l, on / 1e9, off / 1e9, on / off }'
  done
  awk -v on="$total_on" -v off="$total_off" \
    'BEGIN { printf "instructions (callgrind) both: retry on %.3f G, off %.3f G: ratio %.3f\n", on / 1e9, off / 1e9, on / off }'
  [ -z "${KEEP_CALLGRIND:-}" ] || cp "$work"/callgrind.* "$KEEP_CALLGRIND"/
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$tool" cost ab --repeat "$rounds" "@$work/list"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
