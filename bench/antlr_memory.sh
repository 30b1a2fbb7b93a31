#!/usr/bin/env bash
# Peak memory of one `zarnu metrics` run over a large file of real code, per
# language: the classes of the JDK's java.base module (Debian's
# openjdk-17-source) and the Kotlin of the npm corpus (bench/kotlin_corpus.sh),
# each file without its package, import and file-annotation lines, in a fixed
# shuffled order, concatenated (the corpus repeated where it is smaller) to
# MB megabytes. Prints per language the bytes, CPU seconds, peak RSS and peak
# bytes per source byte (goal: at most 70). A file that does not parse
# cleanly fails the run. With a second executable (say, a build before a
# change) the two run alternately, and their reports must be byte-identical.
# Not run by CI.
#
#   bench/antlr_memory.sh [ZARNU [OTHER_ZARNU]]
#   MB=10   megabytes of each file
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu=$(realpath "${1:-$here/build/release/src/cli/zarnu}")
other=${2:+$(realpath "$2")}
mb=${MB:-10}
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
[ -f "$src_zip" ] || src_zip=/usr/lib/jvm/openjdk-17/src.zip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$src_zip" 'java.base/*')
. "$here/bench/npm_corpus_lib.sh"
kotlin_npm_corpus "$here/build/bench/kotlin_corpus"

python3 - "$mb" "$work" "$work/java.base" "$here/build/bench/kotlin_corpus" <<'PY'
import os, random, re, sys
mb, work, java_dir, kotlin_dir = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]

def sources(root, ext):
    out = []
    for d, _, names in os.walk(root):
        out += [os.path.join(d, n) for n in names if n.endswith(ext) and n not in ("module-info.java", "package-info.java")]
    out.sort()
    random.Random(64).shuffle(out)
    return out

def java_body(text):
    lines = []
    for line in text.split("\n"):
        # A package line may follow the end of the licence comment directly.
        m = re.match(r"(.*\*/)?\s*(package|import)\s[^;]*;\s*(//.*)?$", line)
        if m:
            if m.group(1):
                lines.append(m.group(1))
            continue
        lines.append(line)
    return "\n".join(lines)

def kotlin_body(text):
    lines = text.split("\n")
    # File annotations, which may span lines, come before the package line.
    package = next((i for i, l in enumerate(lines) if re.match(r"package\s", l)), None)
    if package is not None:
        lines = lines[package + 1:]
    return "\n".join(l for l in lines if not re.match(r"\s*import\s", l))

for name, files, body in (("java", sources(java_dir, ".java"), java_body),
                          ("kt", sources(kotlin_dir, ".kt"), kotlin_body)):
    parts, size, i = [], 0, 0
    while size < mb * 1_000_000:
        part = body(open(files[i % len(files)], encoding="utf-8", errors="replace").read())
        parts.append(part)
        size += len(part.encode()) + 1
        i += 1
    with open(os.path.join(work, "real." + name), "w", encoding="utf-8") as out:
        out.write("\n".join(parts))
PY

# Runs executable $1 on file $2, the report into $3; prints CPU seconds and
# peak RSS in KB, and exits unless the run was clean.
run() {
    /usr/bin/time -o "$work/time" -f '%U %S %M' "$1" metrics "$2" >"$3" 2>"$work/stderr" || {
        echo "$1 on $2: status $?" >&2
        head -n 5 "$work/stderr" >&2
        exit 1
    }
    [ -s "$work/stderr" ] && { echo "$1 on $2 reported:" >&2; head -n 5 "$work/stderr" >&2; exit 1; }
    awk '{ printf "%.2f %d", $1 + $2, $3 }' "$work/time"
}

printf '%-8s %10s %8s %10s %8s' language bytes cpu_s peak_kb B/byte
[ -n "$other" ] && printf ' %8s %10s %8s' other_s other_kb B/byte
printf '\n'
for ext in java kt; do
    f="$work/real.$ext"
    bytes=$(stat -c %s "$f")
    read -r cpu kb <<<"$(run "$zarnu" "$f" "$work/mine.json")"
    printf '%-8s %10d %8.2f %10d %8.1f' "$ext" "$bytes" "$cpu" "$kb" "$(echo "$kb * 1024 / $bytes" | bc -l)"
    if [ -n "$other" ]; then
        read -r cpu kb <<<"$(run "$other" "$f" "$work/theirs.json")"
        cmp -s "$work/mine.json" "$work/theirs.json" || { echo " reports differ" >&2; exit 1; }
        printf ' %8.2f %10d %8.1f' "$cpu" "$kb" "$(echo "$kb * 1024 / $bytes" | bc -l)"
    fi
    printf '\n'
done
