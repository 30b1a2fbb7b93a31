#!/usr/bin/env bash
# Syntax errors in real Kotlin and Java files: `zarnu metrics` over seeded
# one-edit mutants of the Kotlin sources of two npm packages (as
# bench/kotlin_corpus.sh fetches them) and of the JDK's java.base, and over
# large Kotlin files with stray parentheses. Each mutant deletes one bracket
# or inserts a stray one outside comments and literals, so its brackets no
# longer balance, or deletes one double quote of a one-line string literal,
# so a string is left open; either way it is certainly invalid. Printed per language: mutants
# that end in a fatal parse failure instead of metrics, those that pass as
# valid (exit status 0 and no diagnostic), and the slowest mutant's CPU time
# against its valid file's (with the largest such ratio of any mutant, and
# the CPU time of all mutants against that of their valid files; a valid
# file faster than FLOOR counts as taking FLOOR, since in so small a file
# the process's start, not the parse, is most of the time, and
# two runs of one file differ by as much as the parse takes). Then
# how well the recovery kept the structure: the mutants whose functions
# outside the edited declaration (the innermost function, else class, that
# holds the edit) all have the valid file's name, lines, cyclomatic value
# and owners, and the share of such functions kept over all mutants. Then
# a Kotlin file of about 2 MB made of corpus files (their bodies under one
# package header and one import list, as no single corpus file is that
# large), valid and with one stray `)`, and about 20 MB with a stray `)` in
# every tenth: status, CPU time, peak memory. Not run by CI.
#
#   bench/one_edit_mutants.sh
#   ZARNU=path     the binary (default build/release/src/cli/zarnu)
#   MUTANTS=300    mutants per language
#   SEED=1         the seed of the choice of files, edits and places
#   JOBS=3         mutants measured at once
#   REPEAT=3       runs of each file, of which the least CPU time counts (the
#                  machine's other work only ever adds to a run's time)
#   FLOOR=0.1      the least CPU seconds a valid file counts as taking in the
#                  ratios (0: its own time however small)
#   LARGE=1        0 leaves out the large Kotlin files
#   LANGS="kotlin java"  the languages whose mutants are measured
#   KEEP=dir       keep the mutants and their reports in dir (made empty)
#   SRC_ZIP=path   the JDK sources whose java.base is mutated (default: the
#                  openjdk-17-source package's src.zip)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu=$(realpath "${ZARNU:-$here/build/release/src/cli/zarnu}")
mutants=${MUTANTS:-300}
seed=${SEED:-1}
jobs=${JOBS:-3}
repeat=${REPEAT:-3}
floor=${FLOOR:-0.1}
large=${LARGE:-1}
langs=${LANGS:-kotlin java}
src_zip=${SRC_ZIP:-/usr/lib/jvm/openjdk-17/lib/src.zip}
[ -f "$src_zip" ] || src_zip=/usr/lib/jvm/openjdk-17/src.zip

. "$here/bench/npm_corpus_lib.sh"
kotlin_corpus="$here/build/bench/kotlin_corpus"
case " $langs " in *" kotlin "*) kotlin_npm_corpus "$kotlin_corpus" ;; *) [ "$large" = 0 ] || kotlin_npm_corpus "$kotlin_corpus" ;; esac

if [ -n "${KEEP:-}" ]; then
    rm -rf "$KEEP" && mkdir -p "$KEEP" && work=$(realpath "$KEEP")
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
(cd "$work" && unzip -q "$src_zip" 'java.base/*')
java_corpus="$work/java.base"

# Writes the mutants of one corpus into $work/<lang>/<n>/<name> next to the
# valid file, $work/<lang>/<n>/valid/<name>, and the edited line (an edit
# of one character keeps every line where it was) into $work/<lang>/<n>/line.
make_mutants() {
    python3 - "$1" "$2" "$3" "$mutants" "$seed" <<'PY'
import os, random, sys
corpus, ext, out, count, seed = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(corpus) for f in fs if f.endswith(ext))
rng = random.Random(seed)

def code_places(text):
    """Offsets of characters outside comments, string and char literals, and
    of the double quotes of one-line strings that hold no other double quote
    or template (so deleting one leaves that string open: never `"\""` or a
    template's nested string)."""
    places, quotes, i, n = [], [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif text.startswith('"""', i):
            j = text.find('"""', i + 3)
            i = n if j < 0 else j + 3
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if c == '"' and j < n and text[j] == c and '"' not in text[i + 1:j] and "${" not in text[i + 1:j]:
                quotes += [i, j]
            i = j + 1
        else:
            places.append(i)
            i += 1
    return places, quotes

made = 0
while made < count:
    path = rng.choice(files)
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    places, quotes = code_places(text)
    brackets = [p for p in places if text[p] in "(){}[]"]
    if not brackets:
        continue
    roll = rng.random()
    if roll < 0.2:
        if not quotes:
            continue
        p = rng.choice(quotes)
        mutant = text[:p] + text[p + 1:]
        kind = "quote"
    elif roll < 0.6:
        p = rng.choice(brackets)
        mutant = text[:p] + text[p + 1:]
        kind = "deletion"
    else:
        p = rng.choice(places)
        mutant = text[:p] + rng.choice("(){}[]") + text[p:]
        kind = "insertion"
    d = os.path.join(out, str(made))
    os.makedirs(os.path.join(d, "valid"))
    name = os.path.basename(path)
    with open(os.path.join(d, name), "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(mutant)
    with open(os.path.join(d, "valid", name), "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    with open(os.path.join(d, "line"), "w") as f:
        f.write(str(text.count("\n", 0, p) + 1))
    with open(os.path.join(d, "kind"), "w") as f:
        f.write(kind)
    made += 1
PY
}

# One line per mutant: status, CPU seconds, fatal (1/0), diagnostics count,
# then the valid file's status and CPU seconds, then the size. The reports
# go to $d/out (mutant) and $d/valid.out.
measure() {
    seq 0 $((mutants - 1)) | sed "s|^|$1/|" | xargs -P "$jobs" -n 1 sh -c '
      d=$1; m=$(find "$d" -maxdepth 1 -type f ! -name line ! -name kind ! -name "*.out"); v=$(find "$d/valid" -type f)
      run() { best=""
              for i in $(seq "$repeat"); do
                /usr/bin/time -f "%U %S" -o "$d/time" "$zarnu" metrics "$1" >"$2" 2>/dev/null; rc=$?
                cpu=$(awk "{print \$1 + \$2}" "$d/time" | tail -n 1)
                best=$(awk -v a="$best" -v b="$cpu" "BEGIN { print (a == \"\" || b < a) ? b : a }")
              done
              echo "$best" >"$d/cpu"; echo $rc; }
      vrc=$(run "$v" "$d/valid.out"); vcpu=$(cat "$d/cpu")
      mrc=$(run "$m" "$d/out"); mcpu=$(cat "$d/cpu")
      fatal=$(grep -c "\"severity\":\"fatal\"" "$d/out" || true)
      diags=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))[\"diagnostics\"]))" "$d/out" 2>/dev/null || echo 0)
      printf "%s %s %s %s %s %s %s %s\n" "$mrc" "$mcpu" "$fatal" "$diags" "$vrc" "$vcpu" "$(wc -c <"$m")" "$m"' sh
}

summary() {
    awk -v name="$1" -v floor="$floor" '
      function against(v) { return v > floor ? v : (floor > 0 ? floor : 0.01) }
      { n++; if ($3 > 0) fatal++; if ($1 == 0 && $4 == 0) silent++
        cpu += $2; valid_cpu += $6
        if ($2 > worst) { worst = $2; worst_valid = $6; worst_file = $8 }
        r = $2 / against($6); if (r > ratio) { ratio = r; ratio_file = $8; ratio_cpu = $2; ratio_valid = $6 }
        if ($6 < floor) { small++; raw = ($6 > 0 ? $2 / $6 : 0); if (raw > small_ratio) small_ratio = raw } }
      END {
        printf "%s: %d mutants, %d fatal (%.1f %%), %d silent invalid (%.1f %%)\n", name, n, fatal, 100 * fatal / n, silent, 100 * silent / n
        printf "  slowest mutant %.2f s CPU, its valid file %.2f s (%.1fx): %s\n", worst, worst_valid, worst / against(worst_valid), worst_file
        printf "  largest ratio %.1fx (%.2f s against %.2f s, at least %.2f s counted): %s\n", ratio, ratio_cpu, ratio_valid, floor, ratio_file
        if (small > 0) printf "  %d valid files under %.2f s CPU; their own largest ratio %.1fx\n", small, floor, small_ratio
        printf "  all mutants %.1f s CPU, their valid files %.1f s (%.2fx)\n", cpu, valid_cpu, cpu / (valid_cpu > 0 ? valid_cpu : 0.01) }' "$2"
}

# Functions outside the edited declaration that the mutant's report keeps
# as the valid file's: same name, first and last line, cyclomatic value and
# chain of owners (kind and name of every enclosing space).
structure_kept() {
    python3 - "$1" <<'PY'
import json, os, sys
root = sys.argv[1]

def spaces(report):
    """(kind, name, first line, last line, cyclomatic, owners) of every space."""
    out, stack = [], [(report["root"], ())]
    while stack:
        s, owners = stack.pop()
        here = (s["kind"], s.get("name"))
        out.append((s["kind"], s.get("name"), s["span"]["start_line"], s["span"]["end_line"],
                    s["metrics"].get("cyclomatic"), owners))
        stack.extend((c, owners + (here,)) for c in s["spaces"])
    return out

# Tallies over all mutants and per kind of edit: mutants, those that kept
# the structure, functions outside the edit, those kept.
tally = {}
for n in sorted((x for x in os.listdir(root) if x.isdigit()), key=int):
    d = os.path.join(root, n)
    line = int(open(os.path.join(d, "line")).read())
    kind = open(os.path.join(d, "kind")).read().strip()
    counts = [tally.setdefault(k, [0, 0, 0, 0]) for k in ("all", kind)]
    for c in counts:
        c[0] += 1
    try:
        valid = spaces(json.load(open(os.path.join(d, "valid.out"))))
    except (ValueError, KeyError, TypeError):
        continue
    try:
        mutant = set(spaces(json.load(open(os.path.join(d, "out")))))
    except (ValueError, KeyError, TypeError):
        mutant = set()
    holding = [s for s in valid if s[0] in ("function", "class") and s[2] <= line <= s[3]]
    inner = [s for s in holding if s[0] == "function"] or holding
    edited = min(inner, key=lambda s: s[3] - s[2]) if inner else None
    outside = [s for s in valid if s[0] == "function" and
               (edited is None or s[3] < edited[2] or s[2] > edited[3])]
    found = sum(1 for s in outside if s in mutant)
    for c in counts:
        c[1] += found == len(outside)
        c[2] += len(outside)
        c[3] += found
labels = {"all": "", "deletion": " (bracket deletions)", "insertion": " (bracket insertions)",
          "quote": " (quote deletions)"}
for k, label in labels.items():
    mutants, kept, functions, functions_kept = tally.get(k, [0, 0, 0, 0])
    print("  structure kept%s: %d of %d mutants (%.1f %%); functions outside the edit kept: %d of %d (%.1f %%)"
          % (label, kept, mutants, 100 * kept / max(mutants, 1), functions_kept, functions,
             100 * functions_kept / max(functions, 1)))
PY
}

export zarnu repeat
for lang in $langs; do
    if [ "$lang" = kotlin ]; then make_mutants "$kotlin_corpus" .kt "$work/$lang"; else make_mutants "$java_corpus" .java "$work/$lang"; fi
    measure "$work/$lang" >"$work/$lang.txt"
    summary "$lang" "$work/$lang.txt"
    structure_kept "$work/$lang"
    awk '$3 > 0 || ($1 == 0 && $4 == 0) { print "  " ($3 > 0 ? "fatal " : "silent ") $7 " bytes: " $8 }' "$work/$lang.txt" | head -n 20
done

[ "$large" = 1 ] || exit 0

# Large Kotlin files from the corpus: the bodies of its files (package
# headers and imports dropped, the imports gathered once
# at the top) until about 2 MB.
python3 - "$kotlin_corpus" "$work" <<'PY'
import os, re, sys
corpus, work = sys.argv[1], sys.argv[2]
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(corpus) for f in fs if f.endswith(".kt"))
imports, bodies, size = [], [], 0
for path in files:
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    # File annotations may span lines: such files are left out.
    if any(l.startswith("@file:") for l in lines):
        continue
    body = [l for l in lines if not re.match(r"\s*(package|import)\s", l)]
    imports += [l for l in lines if re.match(r"import\s", l)]
    bodies.append("\n".join(body))
    size += sum(len(l) + 1 for l in body)
    if size > 2_000_000:
        break
head = "package big\n\n" + "\n".join(sorted(set(imports))) + "\n\n"
valid = head + "\n".join(bodies) + "\n"
# A stray `)` on a line of its own before the middle body's first line.
def stray(bs, at):
    return bs[:at] + [")\n" + bs[at]] + bs[at + 1:]
with open(os.path.join(work, "big_valid.kt"), "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write(valid)
with open(os.path.join(work, "big_stray.kt"), "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write(head + "\n".join(stray(bodies, len(bodies) // 2)) + "\n")
with open(os.path.join(work, "huge_errors.kt"), "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write(head)
    for copy in range(10):
        f.write("\n".join(stray(bodies, (copy * 37) % len(bodies))) + "\n")
PY
echo "== large Kotlin files: size, status, CPU seconds, peak memory, diagnostics"
for f in big_valid big_stray huge_errors; do
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$zarnu" metrics "$work/$f.kt" >"$work/out" 2>/dev/null && rc=0 || rc=$?
    read -r user sys peak < <(tail -n 1 "$work/time")
    diags=$(python3 -c "import json,sys; d=json.load(open(sys.argv[1]))['diagnostics']; print(len(d), d[0]['severity'] if d else '')" "$work/out")
    cpu=$(echo "$user + $sys" | bc -l)
    printf '%-12s %6.1f MB  status %s  %6.2f s CPU  %6d MB  diagnostics %s\n' "$f" \
        "$(echo "$(wc -c <"$work/$f.kt") / 1000000" | bc -l)" "$rc" "$cpu" "$((peak / 1024))" "$diags"
    [ "$f" = big_valid ] && valid_cpu=$cpu
    [ "$f" = big_stray ] && printf '  one stray ) against the valid file: %.2fx CPU\n' "$(echo "$cpu / $valid_cpu" | bc -l)"
done
