#!/usr/bin/env bash
# The Java parse driver over the JDK's java.base module (Debian's
# openjdk-17-source): MB/s per core, the ten slowest files, the deepest rule
# nesting and the most prediction work of a file, and peak memory with 1 and
# 8 jobs; the outcomes of the two runs must be identical. Then the inputs
# that used to nest or predict without bound, each of which must end fast,
# with a tree or with a failure and its reason. Not run by CI.
#
#   bench/java_parse.sh            JOBS="1 8" by default
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/bench"
jobs=${JOBS:-"1 8"}
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
[ -f "$src_zip" ] || src_zip=/usr/lib/jvm/openjdk-17/src.zip

log=$(mktemp)
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF &&
    cmake --build "$build" --target antlr_corpus; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    exit 1
fi
rm -f "$log"
tool="$build/bench/antlr_corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$src_zip" 'java.base/*')
corpus="$work/java.base"

for n in $jobs; do
    echo "== java.base, $n jobs"
    /usr/bin/time -f "peak RSS %M KB" "$tool" scan --jobs "$n" "$corpus" >"$work/scan-$n.txt" 2>"$work/time-$n.txt" || true
    sed -n '1,/^outcomes:/p' "$work/scan-$n.txt" | grep -v '^outcomes:'
    grep -c '^== ' "$work/scan-$n.txt" | sed 's/^/files with errors or failures: /' || true
    cat "$work/time-$n.txt"
    sed -n '/^outcomes:/,$p' "$work/scan-$n.txt" >"$work/outcomes-$n.txt"
done
first=$(set -- $jobs; echo "$1")
for n in $jobs; do
    if ! cmp -s "$work/outcomes-$first.txt" "$work/outcomes-$n.txt"; then
        echo "outcomes differ between $first and $n jobs" >&2
        exit 1
    fi
done
echo "outcomes identical for jobs: $jobs"

# Nesting and prediction stress, 10,000 levels each.
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
n = 10000
def method(body):
    return "class A { void f() { " + body + " } }\n"
inputs = {
    "parentheses": method("x = " + "(" * n + "a" + ")" * n + ";"),
    "blocks": method("{" * n + "}" * n),
    "else_ifs": method("if (a) {}" + " else if (a) {}" * n),
    "lambdas": method("f = " + "x -> " * n + "x;"),
    "sum_100000": method("x = " + " + ".join(["a"] * 100000) + ";"),
}
for name, text in inputs.items():
    open(f"{d}/{name}.java", "w").write(text)
PY
echo "== stress inputs"
for name in parentheses blocks else_ifs lambdas sum_100000; do
    start=$(date +%s.%N)
    outcome=$("$tool" parse "$work/$name.java" 2>&1 | tail -n 1 || true)
    end=$(date +%s.%N)
    printf '%-12s %6.2f s  %s\n' "$name" "$(echo "$end - $start" | bc)" "$outcome"
done
