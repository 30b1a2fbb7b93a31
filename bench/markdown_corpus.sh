# Sourced by the Markdown benchmarks: the corpus they share, and two helpers.
#
#   markdown_corpus MODULES WORK
#       writes WORK/spec.md (the CommonMark spec text of MODULES repeated to
#       about 4 MB) and WORK/files.txt (the Markdown files of /usr/share/doc
#       and of MODULES, one path a line, sorted).
#   ratio A B        B / A with the given number of decimals (default 1), "-" when A is 0
#   best_ms          the "best N ms" figure of a timing tool's line

markdown_corpus() {
  local modules=$1 work=$2
  : >"$work/spec.md"
  while [ "$(stat -c %s "$work/spec.md")" -lt 4000000 ]; do cat "$modules/commonmark-spec/spec.txt" >>"$work/spec.md"; done
  find /usr/share/doc "$modules" -type f \( -name '*.md' -o -name '*.markdown' \) -size -8M 2>/dev/null |
    sort >"$work/files.txt"
}

ratio() { awk -v a="$1" -v b="$2" -v d="${3:-1}" 'BEGIN { if (a > 0) printf "%.*f", d, b / a; else print "-" }'; }
best_ms() { sed -n 's/.*best \([0-9.]*\) ms.*/\1/p'; }
