#!/usr/bin/env bash
# Markdown analysis benchmark and robustness run (not run by CI).
#
#   bench/markdown_analysis.sh [BUILD]      BUILD defaults to build/bench (`make bench`)
#
# 1. Corpus (the one of bench/markdown_parse.sh: the CommonMark spec text
#    repeated to about 4 MB, and the Markdown files of /usr/share/doc and of
#    grammars/): the whole record against parse only, best of 5, and the
#    ratio; the prose pass alone (on trees parsed beforehand) against the
#    rest of the analysis (whole record less prose pass: parse plus
#    structure). Fenced code is not measured here (no hook in the timing
#    tool).
# 2. `zarnu top-offenders` over the corpus files at one job and at all cores
#    (fenced code measured by the registered analyzers), best of 3.
# 3. Generated documents of 10^4 and 10^5 headings, links, paragraphs, path
#    mentions, Japanese paragraphs (about 1.4 and 14 MB) and clauses of one
#    Japanese paragraph without a full stop (about 1 and 10 MB): analysis
#    time at both sizes and the ratio (near 10 when the cost is linear).
# 4. Bad input through `zarnu metrics`: a 100 MB file, one 10 MB line, binary
#    content (valid UTF-8 and not), the parser's pathological inputs; the
#    exit status and the time of each.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
tool="$build/bench/markdown_analysis"
parse_tool="$build/bench/markdown_parse"
zarnu="$build/src/cli/zarnu"
modules=grammars/node_modules
for f in "$tool" "$parse_tool" "$zarnu"; do
  [ -x "$f" ] || { echo "no $f: run make bench" >&2; exit 2; }
done
[ -d "$modules/commonmark-spec" ] || { echo "no $modules/commonmark-spec: run scripts/setup.sh" >&2; exit 2; }
cores=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. bench/markdown_corpus.sh
# seconds of a command, best of N runs: best_of N CMD...
best_of() {
  local n=$1 best=""
  shift
  for _ in $(seq "$n"); do
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    best=$(awk -v b="$best" -v s="$s" -v e="$e" 'BEGIN { t = e - s; if (b == "" || t < b) print t; else print b }')
  done
  echo "$best"
}

markdown_corpus "$modules" "$work"

echo "== corpus: whole record against parse only (best of 5)"
for set in spec files; do
  if [ "$set" = spec ]; then list=("$work/spec.md"); else mapfile -t list <"$work/files.txt"; fi
  parse=$("$tool" time --repeat 5 parse "${list[@]}")
  full=$("$tool" time --repeat 5 analyze "${list[@]}")
  prose=$("$tool" time --repeat 5 prose "${list[@]}")
  echo "$set: parse   $parse"
  echo "$set: analyze $full"
  echo "$set: prose   $prose"
  echo "$set: analyze / parse = $(ratio "$(echo "$parse" | best_ms)" "$(echo "$full" | best_ms)" 2)"
  rest=$(awk -v a="$(echo "$full" | best_ms)" -v p="$(echo "$prose" | best_ms)" 'BEGIN { print a - p }')
  echo "$set: prose / (parse + structure) = $(ratio "$rest" "$(echo "$prose" | best_ms)" 2)"
done

echo "== top-offenders over the corpus files (best of 3)"
mkdir -p "$work/tree"
n=0
while read -r f; do
  n=$((n + 1))
  cp "$f" "$work/tree/$n.md"
done <"$work/files.txt"
cp "$work/spec.md" "$work/tree/spec.md"
metric=(-M markdown.maintainability.documentation_maintainability_index -M markdown.links.broken)
one=$(best_of 3 "$zarnu" top-offenders "${metric[@]}" -j 1 "$work/tree")
all=$(best_of 3 "$zarnu" top-offenders "${metric[@]}" -j "$cores" "$work/tree")
echo "files $((n + 1)): -j 1 ${one}s, -j $cores ${all}s, speed-up $(ratio "$all" "$one" 2)"

echo "== generated documents (analysis, best of 3)"
printf '%-12s %10s %10s %7s\n' kind "10^4 ms" "10^5 ms" ratio
for kind in $("$tool" kinds); do
  "$tool" write "$kind" 10000 "$work/small.md"
  "$tool" write "$kind" 100000 "$work/large.md"
  a=$("$tool" time --repeat 3 analyze "$work/small.md" | best_ms)
  b=$("$tool" time --repeat 3 analyze "$work/large.md" | best_ms)
  printf '%-12s %10s %10s %7s\n' "$kind" "$a" "$b" "$(ratio "$a" "$b" 2)"
done

echo "== bad input through zarnu metrics (status, seconds)"
while [ ! -f "$work/big.md" ] || [ "$(stat -c %s "$work/big.md")" -lt 100000000 ]; do
  cat "$work/spec.md" >>"$work/big.md"
done
head -c 10000000 /dev/zero | tr '\0' 'a' | sed 's/aaaaa/word /g' >"$work/line.md"
head -c 1000000 /dev/urandom | tr -d '\200-\377' >"$work/binary_utf8.md"
head -c 1000000 /dev/urandom >"$work/binary.md"
inputs=("$work/big.md" "$work/line.md" "$work/binary_utf8.md" "$work/binary.md")
for name in $("$parse_tool" names); do
  "$parse_tool" write "$name" 100000 "$work/$name.md"
  inputs+=("$work/$name.md")
done
for f in "${inputs[@]}"; do
  s=$(date +%s.%N)
  "$zarnu" metrics "$f" >/dev/null 2>"$work/err.txt"
  status=$?
  e=$(date +%s.%N)
  printf '%-40s status %d  %6.2fs  %s\n' "$(basename "$f")" "$status" "$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')" \
    "$(head -c 100 "$work/err.txt")"
done
