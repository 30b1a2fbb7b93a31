#!/usr/bin/env bash
# Markdown parser benchmark and robustness run (not run by CI).
#
#   bench/markdown_parse.sh [BUILD]      BUILD defaults to build/bench (`make bench`)
#
# 1. Corpus: the CommonMark spec text repeated to about 4 MB, and every
#    Markdown file that installed Debian packages (/usr/share/doc) and the
#    npm packages of grammars/ ship. Parse-only time, best of 5 rounds, for
#    our parser and for the reference JavaScript implementation on the same
#    files, and the ratio.
# 2. Pathological inputs at sizes n and 10n: our time should grow about
#    tenfold (the reference's is shown beside it, cut off after 60 s).
# 3. Bad input: a 100 MB file, one 10 MB line, 1 MB of binary bytes, and
#    every corpus file must parse into a sound tree.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
tool="$build/bench/markdown_parse"
modules=grammars/node_modules
[ -x "$tool" ] || { echo "no $tool: run make bench" >&2; exit 2; }
[ -d "$modules/commonmark" ] || { echo "no $modules/commonmark: run scripts/setup.sh" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. bench/markdown_corpus.sh
markdown_corpus "$modules" "$work"

echo "== corpus (parse only, best of 5)"
for set in spec files; do
  if [ "$set" = spec ]; then list=("$work/spec.md"); else mapfile -t list <"$work/files.txt"; fi
  ours=$("$tool" time --repeat 5 "${list[@]}")
  ref=$(node bench/markdown_reference.mjs "$modules" --repeat 5 "${list[@]}")
  echo "$set: ours      $ours"
  echo "$set: reference $ref"
  echo "$set: reference / ours = $(ratio "$(echo "$ours" | best_ms)" "$(echo "$ref" | best_ms)")"
done

echo "== pathological inputs (ms at n, at 10n, growth)"
printf '%-32s %10s %10s %7s   %10s %10s %7s\n' input ours_n ours_10n growth ref_n ref_10n growth
for name in $("$tool" names); do
  n=10000
  "$tool" write "$name" "$n" "$work/n.md"
  "$tool" write "$name" $((n * 10)) "$work/10n.md"
  a=$("$tool" time --repeat 3 "$work/n.md" | best_ms)
  b=$("$tool" time --repeat 3 "$work/10n.md" | best_ms)
  ra=$(timeout 60 node bench/markdown_reference.mjs "$modules" --repeat 1 "$work/n.md" | best_ms)
  rb=$(timeout 60 node bench/markdown_reference.mjs "$modules" --repeat 1 "$work/10n.md" | best_ms)
  printf '%-32s %10s %10s %7s   %10s %10s %7s\n' "$name" "$a" "$b" "$(ratio "$a" "$b")" \
    "${ra:-timeout}" "${rb:-timeout}" "$( [ -n "$ra" ] && [ -n "$rb" ] && ratio "$ra" "$rb")"
done

echo "== bad input"
while [ "$(stat -c %s "$work/big.md")" -lt 100000000 ] 2>/dev/null || [ ! -f "$work/big.md" ]; do
  cat "$work/spec.md" >>"$work/big.md"
done
head -c 10000000 /dev/zero | tr '\0' 'a' | sed 's/aaaaa/word /g' >"$work/line.md"
head -c 1000000 /dev/urandom >"$work/binary.md"
"$tool" check "$work/big.md" "$work/line.md" "$work/binary.md"
mapfile -t list <"$work/files.txt"
if "$tool" check "${list[@]}" >"$work/check.txt"; then
  echo "corpus: all ${#list[@]} files parse into sound trees"
else
  grep -v $'\tok$' "$work/check.txt"
fi
