#!/usr/bin/env bash
# Lines that once made the context-free first parse of a Kotlin file fail,
# so that the whole file was parsed a second time with full-context
# prediction (seven to forty times as slow): an assignment as the body of an
# if without braces, and a call of a function named set or get on the line
# after a local property. Each construct goes, as a few hundred lines of
# real-style functions, at the end of every one of the 40 largest files of
# the Kotlin npm corpus (bench/kotlin_corpus.sh); the same files with the
# bodies braced, or a call of another name, are the
# reference. Prints per construct the parse time of both folders on one job
# and their ratio (goal: at most 1.3) and the MB/s per core of the
# reference. Not run by CI.
#
#   bench/kotlin_triggers.sh
#   FILES=40   how many of the largest corpus files to use
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/bench"
files=${FILES:-40}

. "$here/bench/antlr_corpus_lib.sh"
antlr_corpus_build "$build" "$here"

. "$here/bench/npm_corpus_lib.sh"
corpus="$build/kotlin_corpus"
kotlin_npm_corpus "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$corpus" -name '*.kt' -printf '%s %p\n' | sort -rn | sed -n "1,${files}p" | cut -d' ' -f2- >"$work/files.txt"

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
files = open(os.path.join(work, "files.txt")).read().split("\n")[:-1]
# Each construct: the trigger form and its reference, as the body of one of
# 100 functions (about 300 lines a file), the function's number at %d.
constructs = {
    "compound_assignment": (
        "    fun path%d(name: String?): String {\n        var path = \"\"\n        if (name != null) path += name\n        return path\n    }\n",
        "    fun path%d(name: String?): String {\n        var path = \"\"\n        if (name != null) { path += name }\n        return path\n    }\n"),
    "member_assignment": (
        "    fun set%d(c: Boolean, a: Holder, v: Int) {\n        if (c) a.value = v else a.other = -v\n        a.touch()\n    }\n",
        "    fun set%d(c: Boolean, a: Holder, v: Int) {\n        if (c) { a.value = v } else { a.other = -v }\n        a.touch()\n    }\n"),
    "indexed_assignment": (
        "    fun put%d(c: Boolean, m: MutableMap<String, Int>, k: String) {\n        if (c) m[k] = 1\n        m.remove(\"x\")\n    }\n",
        "    fun put%d(c: Boolean, m: MutableMap<String, Int>, k: String) {\n        if (c) { m[k] = 1 }\n        m.remove(\"x\")\n    }\n"),
    "property_then_set": (
        "    fun store%d(key: String) {\n        val value = compute(key)\n        set(key, value)\n    }\n",
        "    fun store%d(key: String) {\n        val value = compute(key)\n        put(key, value)\n    }\n"),
    "property_then_get": (
        "    fun load%d(key: String): Int {\n        var fallback = 0\n        get(key)\n        return fallback\n    }\n",
        "    fun load%d(key: String): Int {\n        var fallback = 0\n        fetch(key)\n        return fallback\n    }\n"),
}
for name, (trigger, reference) in constructs.items():
    for kind, unit in (("trigger", trigger), ("reference", reference)):
        d = os.path.join(work, name, kind)
        os.makedirs(d)
        body = "\nclass Extra {\n" + "".join(unit % i for i in range(100)) + "}\n"
        for i, f in enumerate(files):
            with open(f, "rb") as src, open(os.path.join(d, "%03d.kt" % i), "wb") as out:
                out.write(src.read())
                out.write(body.encode())
PY

status=0
for d in "$work"/*/; do
    name=$(basename "$d")
    for kind in reference trigger; do
        "$tool" scan --jobs 1 "$d/$kind" >"$work/$name-$kind.txt" 2>&1 || true
    done
    python3 - "$name" "$work/$name-reference.txt" "$work/$name-trigger.txt" <<'PY' || status=1
import re, sys
name, ref, trig = sys.argv[1:]
def figures(path):
    text = open(path).read()
    wall = re.search(r"wall ([0-9.]+) s, [0-9.]+ MB/s, ([0-9.]+) MB/s per core", text)
    errors = re.search(r"files with errors or failures: (\d+)", text)
    return float(wall.group(1)), float(wall.group(2)), text
r_s, r_mb, r_text = figures(ref)
t_s, _, t_text = figures(trig)
ratio = t_s / r_s
print("%-20s reference %.2f s (%.3f MB/s per core), with the trigger lines %.2f s: %.2fx" % (name, r_s, r_mb, t_s, ratio))
for text, kind in ((r_text, "reference"), (t_text, "trigger")):
    if "\n== " in text:
        print("  %s: files with syntax errors or failures" % kind)
        sys.exit(1)
sys.exit(0 if ratio <= 1.3 else 1)
PY
done
exit $status
