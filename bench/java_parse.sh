#!/usr/bin/env bash
# The Java parse driver over the JDK's java.base module (Debian's
# openjdk-17-source, `apt-get install openjdk-17-source`): MB/s per core, the ten slowest files, the deepest rule
# nesting and the most prediction work of a file, and peak memory with 1 and
# 8 jobs; the outcomes of the two runs must be identical. Then the inputs
# that used to nest or predict without bound, each of which must end fast,
# with a tree or with a failure and its reason. Not run by CI.
#
#   bench/java_parse.sh
#   JOBS="1 8"     the job counts compared (the first is the reference)
#   COMPARE_JOBS=8 jobs of the comparison of full-context prediction alone
#                  with the two-stage parse (results must be identical)
#   SIZES="1 5"    megabytes of generated plain classes, to show time and
#                  memory growing linearly (50 MB takes about 5.3 GB)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/bench"
jobs=${JOBS:-"1 8"}
compare_jobs=${COMPARE_JOBS:-8}
sizes=${SIZES-"1 5"}
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
[ -f "$src_zip" ] || src_zip=/usr/lib/jvm/openjdk-17/src.zip

. "$here/bench/antlr_corpus_lib.sh"
antlr_corpus_build "$build" "$here"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$src_zip" 'java.base/*')
corpus="$work/java.base"

antlr_corpus_scan_jobs "java.base" "$corpus" "$work" "$jobs"
antlr_corpus_compare "java.base" "$corpus" "$compare_jobs"
antlr_corpus_warm "java.base" "$corpus" "$compare_jobs"

# Nesting and prediction stress, 10,000 levels each.
for mb in $sizes; do
    antlr_plain_file $'class C%d {\n    int f%d(int a) {\n        if (a > 0) { return a + 1; }\n        return g(a, "s");\n    }\n}\n' \
        "$mb" "$work/plain_${mb}mb.java"
done
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
n = 10000
def method(body):
    return "class A { void f() { " + body + " } }\n"
inputs = {
    "parentheses": method("x = " + "(" * n + "a" + ")" * n + ";"),
    "parentheses_100000": method("x = " + "(" * 100000 + "a" + ")" * 100000 + ";"),
    "blocks": method("{" * n + "}" * n),
    "else_ifs": method("if (a) {}" + " else if (a) {}" * n),
    "lambdas": method("f = " + "x -> " * n + "x;"),
    "sum_100000": method("x = " + " + ".join(["a"] * 100000) + ";"),
}
for name, text in inputs.items():
    open(f"{d}/{name}.java", "w").write(text)
PY
echo "== stress inputs and plain classes"
names="parentheses parentheses_100000 blocks else_ifs lambdas sum_100000"
for mb in $sizes; do names="$names plain_${mb}mb"; done
for name in $names; do
    /usr/bin/time -f "%e s %M KB" -o "$work/time.txt" "$tool" parse "$work/$name.java" >"$work/out.txt" 2>&1 || true
    printf '%-18s %s  %s\n' "$name" "$(tail -n 1 "$work/time.txt")" "$(tail -n 1 "$work/out.txt")"
done
