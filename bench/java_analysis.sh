#!/usr/bin/env bash
# The Java front-end over the JDK's java.base module (Debian's
# openjdk-17-source, installed by hand: `apt-get install openjdk-17-source`):
# full analysis against parse only with the same driver, on one thread (the
# walk and finalization should add at most 20% to the parse); then
# `zarnu top-offenders` over the module with 1 and with 8 jobs, whose JSON must
# be byte-identical; then generated plain classes of growing size. Not run by CI.
#
#   bench/java_analysis.sh
#   RUNS=n         runs per mode, the median counts (default 3)
#   SIZES="10 50"  megabytes of generated plain classes analysed by `zarnu
#                  metrics`, with its peak memory per source byte (default
#                  "10")
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/bench/antlr_corpus_lib.sh"
build="$here/build/bench"
runs=${RUNS:-3}
sizes=${SIZES-"10"}
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
[ -f "$src_zip" ] || src_zip=/usr/lib/jvm/openjdk-17/src.zip

log=$(mktemp)
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF &&
    cmake --build "$build" --target frontends zarnu; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    exit 1
fi
rm -f "$log"
tool="$build/bench/frontends"
zarnu="$build/src/cli/zarnu"
[ -x "$zarnu" ] || zarnu=$(find "$build" -type f -name zarnu -perm -u+x | head -n 1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$src_zip" 'java.base/*')
find "$work/java.base" -type f -name '*.java' | LC_ALL=C sort >"$work/list"

# median MODE: prints "files bytes seconds peak_kib failures" of the median run.
median() {
    for _ in $(seq "$runs"); do "$tool" run java "$1" 1 "$work/list" 2>/dev/null; done |
        sort -k3,3 -g | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}
read -r files bytes parse_s parse_kib parse_fail < <(median parse)
read -r _ _ full_s full_kib full_fail < <(median analyze)
echo "== java.base: $files files, $((bytes / 1000000)) MB, one thread, median of $runs"
printf 'parse only   %8.2f s  %7.1f MB/s  peak %6d MB  failures %d\n' "$parse_s" \
    "$(echo "$bytes / 1000000 / $parse_s" | bc -l)" $((parse_kib / 1024)) "$parse_fail"
printf 'analysis     %8.2f s  %7.1f MB/s  peak %6d MB  failures %d\n' "$full_s" \
    "$(echo "$bytes / 1000000 / $full_s" | bc -l)" $((full_kib / 1024)) "$full_fail"
printf 'analysis / parse = %.3f (target at most 1.2)\n' "$(echo "$full_s / $parse_s" | bc -l)"

echo "== top-offenders over java.base, 1 job against 8"
antlr_top_offenders_identity "$zarnu" "$work/java.base" "$work" 1000

for mb in $sizes; do
    python3 - "$work/plain_${mb}mb.java" "$mb" <<'PY'
import sys
unit = "class C%d {\n    int f%d(int a) {\n        if (a > 0) { return a + 1; }\n        return g(a, \"s\");\n    }\n}\n"
out, size, i = [], 0, 0
while size < int(sys.argv[2]) * 1_000_000:
    s = unit % (i, i)
    out.append(s)
    size += len(s)
    i += 1
open(sys.argv[1], "w").write("".join(out))
PY
    antlr_metrics_peak "$zarnu" "$work/plain_${mb}mb.java" "$work/plain.json"
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("  spaces:", len(r["root"]["spaces"]), "diagnostics:", len(r["diagnostics"]))' "$work/plain.json"
done
