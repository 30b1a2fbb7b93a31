#!/usr/bin/env bash
# The Kotlin lexer and parser over the Kotlin sources of two npm packages,
# fetched with `npm pack` into the build tree (react-native 0.88.1, about 740
# files, and expo-modules-core 58.2.1, about 260): first lexing alone, then
# the whole parse (.kt as a file, .kts as a script): MB/s per core, the ten
# slowest files, the most lexer or prediction work of a file, peak RSS, and
# every file's error lines and syntax-error count (none expected); the
# outcomes with 1 and 8 jobs must be identical, and each file's prediction
# work the same with an empty and with a warm cache. Then the bad inputs, each of
# which must end fast, lexed and parsed, with a result or with a failure and
# its reason. Last, the analysis against the parse alone and the identity of
# `zarnu top-offenders` with 1 and 8 jobs. Not run by CI.
#
#   bench/kotlin_corpus.sh
#   JOBS="1 8"     the job counts compared (the first is the reference)
#   COMPARE_JOBS=8 jobs of the comparison of full-context prediction alone
#                  with the two-stage parse (results must be identical)
#   LARGE_MB=50    megabytes of generated Kotlin for the large-text input
#   METRICS_MB=10  megabytes of generated Kotlin whose `zarnu metrics` peak
#                  memory per source byte is measured
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/bench"
jobs=${JOBS:-"1 8"}
compare_jobs=${COMPARE_JOBS:-8}
large_mb=${LARGE_MB:-50}
metrics_mb=${METRICS_MB:-10}

. "$here/bench/antlr_corpus_lib.sh"
antlr_corpus_build "$build" "$here"

. "$here/bench/npm_corpus_lib.sh"
corpus="$build/kotlin_corpus"
kotlin_npm_corpus "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
antlr_corpus_scan_jobs "Kotlin sources, lexed" "$corpus" "$work" "$jobs" --lex-only
cat "$work/outcomes-$(set -- $jobs; echo "$1").txt"
antlr_corpus_scan_jobs "Kotlin sources, parsed" "$corpus" "$work" "$jobs"
cat "$work/outcomes-$(set -- $jobs; echo "$1").txt"
antlr_corpus_compare "Kotlin sources" "$corpus" "$compare_jobs"
antlr_corpus_warm "Kotlin sources" "$corpus" "$compare_jobs"

# Bad inputs.
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
n = 10000
inputs = {
    "closing_braces": b"}}}",
    "closing_parens": b")))",
    "closing_brackets": b"]]]",
    "unclosed_string": b'val s = "abc',
    "unclosed_template": b'val s = "a${b',
    "unclosed_paren": b"f(a, b",
    "nested_parens": b"val x = " + b"(" * n + b"a" + b")" * n + b"\n",
    "nested_parens_100000": b"val x = " + b"(" * 100000 + b"a" + b")" * 100000 + b"\n",
    "nested_templates": b"val s = " + b'"${' * n + b"a" + b'}"' * n + b"\n",
    "nested_comments": b"/* " * n + b"\nval x = 1\n",
    "nul": b"val a\x00 = 1\n",
    "invalid_utf8": b"val a\xff\xfe = \xc3\n",
    "cr_only": b"val a = 1\rval b = 2\r",
    "nested_lambdas": b"val x = " + b"run { " * n + b"a" + b"}" * n + b"\n",
    "nested_ifs": b"fun f() { " + b"if (a) " * n + b"b }\n",
    "nested_ifs_else": b"fun f() { " + b"if (a) " * n + b"b" + b" else c" * n + b" }\n",
    "else_if_chain": b"fun f() { " + b" else ".join([b"if (a) { b }"] * n) + b" else { c } }\n",
    # Valid, and within the limits: the merged look-ahead stacks of a chain
    # inside a lambda once took three times as long with every branch.
    "else_if_in_lambda": b"fun f() { run {\n" + b" else ".join([b"if (a) {\n b\n}"] * 20) + b" else { c }\n} }\n",
    "control_chars": b"val a = 1\n" + b"\x01\x02\x03" * 1000 + b"\n",
}
# Runs of blank and of comment-only lines between two statements, at the top
# level, in a class body, a function body and a lambda: each of 1,000 lines
# should take at most 0.2 s, and 2,000 at most 2.2 times as long.
runs = {
    "top": (b"val a = 1\n", b"val b = 2\n"),
    "class": (b"class A {\n    val a = 1\n", b"    val b = 2\n}\n"),
    "function": (b"fun f() {\n    val a = 1\n", b"    val b = 2\n}\n"),
    "lambda": (b"val x = run {\n    val a = 1\n", b"    a\n}\n"),
}
for place, (before, after) in runs.items():
    for kind, line in (("blank", b"\n"), ("comment", b"    // a comment line\n")):
        for n in (1000, 2000):
            inputs[f"run_{place}_{kind}_{n}"] = before + line * n + after
for name, text in inputs.items():
    open(f"{d}/{name}.kt", "wb").write(text)
# A script whose last statement has no separator.
open(f"{d}/no_final_newline.kts", "wb").write(b"val x = 1")
PY
antlr_plain_file $'class C%d {\n    fun f%d(a: Int): Int {\n        if (a > 0) { return a + 1 }\n        return g(a, "s${a}")\n    }\n}\n' \
    "$large_mb" "$work/large_${large_mb}mb.kt"
bad="closing_braces closing_parens closing_brackets unclosed_string unclosed_template unclosed_paren
    nested_parens nested_parens_100000 nested_templates nested_comments nul invalid_utf8 cr_only nested_lambdas nested_ifs
    else_if_in_lambda control_chars large_${large_mb}mb"
for command in tokens parse; do
    echo "== bad inputs, $command: time, peak memory, last output line"
    for f in $bad; do
        /usr/bin/time -f "%e s %M KB" -o "$work/time.txt" "$tool" $command "$work/$f.kt" >"$work/out.txt" 2>&1 || true
        printf '%-20s %s  %s\n' "$f" "$(tail -n 1 "$work/time.txt")" "$(tail -n 1 "$work/out.txt" | cut -c1-100)"
    done
done
echo "== runs of blank and comment lines, parsed: time for 1,000 and 2,000 lines, and their ratio"
for f in "$work"/run_*_1000.kt; do
    name=$(basename "$f" _1000.kt)
    t1=$( { /usr/bin/time -f "%e" "$tool" parse "$f" >"$work/out.txt" 2>&1; } 2>&1 | tail -n 1)
    t2=$( { /usr/bin/time -f "%e" "$tool" parse "$work/${name}_2000.kt" >/dev/null 2>&1; } 2>&1 | tail -n 1)
    printf '%-22s %5s s %5s s ratio %s  %s\n' "$name" "$t1" "$t2" \
        "$(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.2f", a > 0 ? b / a : 0 }')" "$(tail -n 1 "$work/out.txt")"
done
/usr/bin/time -f "%e s %M KB" -o "$work/time.txt" "$tool" parse "$work/no_final_newline.kts" >"$work/out.txt" 2>&1 || true
printf '%-18s %s  %s\n' no_final_newline "$(tail -n 1 "$work/time.txt")" "$(head -n 1 "$work/out.txt" | cut -c1-100)"

# The analysis beside the parse alone, on one thread, over the .kt files that
# parse cleanly (the analysis parses a file with errors twice, and the parse
# alone takes every file as a file): the walk should add at most 10%. Then
# `zarnu top-offenders` over the whole corpus with 1 and with 8 jobs, whose
# JSON must be byte-identical.
if ! cmake --build "$build" --target frontends zarnu >"$work/build.log" 2>&1; then
    tail -n 30 "$work/build.log" >&2
    exit 1
fi
frontends="$build/bench/frontends"
zarnu="$build/src/cli/zarnu"
{ grep '^== ' "$work/outcomes-$(set -- $jobs; echo "$1").txt" || true; } | cut -c4- | LC_ALL=C sort >"$work/unclean.txt"
find "$corpus" -type f -name '*.kt' | LC_ALL=C sort | comm -23 - "$work/unclean.txt" >"$work/clean.list"
read -r files bytes parse_s _ _ < <("$frontends" run kotlin parse 1 "$work/clean.list")
read -r _ _ full_s full_kib fail < <("$frontends" run kotlin analyze 1 "$work/clean.list")
echo "== analysis against parse, $files clean files, $((bytes / 1000)) KB, one thread"
awk -v p="$parse_s" -v a="$full_s" -v m="$full_kib" -v f="$fail" 'BEGIN {
    printf "parse only %.2f s, analysis %.2f s (peak %d MB, %d failures): analysis / parse = %.3f (target at most 1.1)\n",
        p, a, m / 1024, f, a / p }'
# The large generated file under an address-space limit of 3 GB: the parse
# passes its memory budget (half of that) and the file ends as out of memory,
# with status 1.
echo "== large_${large_mb}mb.kt under prlimit --as=3G: status, time, peak memory, last line"
/usr/bin/time -f "%e s %M KB" -o "$work/time.txt" prlimit --as=3221225472 "$zarnu" metrics "$work/large_${large_mb}mb.kt" \
    >/dev/null 2>"$work/out.txt" && status=0 || status=$?
printf 'status %s  %s  %s\n' "$status" "$(tail -n 1 "$work/time.txt")" "$(tail -n 1 "$work/out.txt" | cut -c1-100)"
# Peak memory of a whole `zarnu metrics` run on generated Kotlin, per source
# byte (the same classes as the large input).
echo "== zarnu metrics on ${metrics_mb} MB of generated classes: peak memory"
antlr_plain_file $'class C%d {\n    fun f%d(a: Int): Int {\n        if (a > 0) { return a + 1 }\n        return g(a, "s${a}")\n    }\n}\n' \
    "$metrics_mb" "$work/plain_${metrics_mb}mb.kt"
antlr_metrics_peak "$zarnu" "$work/plain_${metrics_mb}mb.kt" "$work/plain.json"
echo "== top-offenders over the corpus, 1 job against 8"
antlr_top_offenders_identity "$zarnu" "$corpus" "$work" 100000
