#!/usr/bin/env bash
# Inputs that make a tree-sitter lexer read the rest of the text again at
# every start of a token that never ends, or keep the error recovery busy,
# for every tree-sitter language, at 100 KB, 300 KB and 1 MB: the CPU time
# and peak memory of `zarnu metrics` on each, the steps its parse took
# against the limit (or "stopped" when the limit ended it) and the fatal
# message when there is one. Every run should stay within 10 s of CPU time
# and none should end by the wall-clock guard; steps follow the work, so
# they grow linearly with the size where the work does, and a parse whose
# work grows faster (a rereading lexer) is stopped at about the same cost
# whatever the size. The Kotlin families (a raw string left open before a
# run of templates, and one flat list literal) should stay within 10 s and
# 0.5 GB at 1 MB and grow linearly; their parser counts no steps ("-").
#
#   bench/parse_limits.sh [FAMILY...]
#   BUILD=dir   a build with -DZARNU_BUILD_BENCH=ON (default: build/bench)
#   SIZES="100 300 1000"   sizes in KB
set -euo pipefail
set -f  # the units hold glob characters
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build/bench}"
zarnu="$build/src/cli/zarnu"
frontends="$build/bench/frontends"
sizes=${SIZES:-"100 300 1000"}
selected="$*"
[[ -x $zarnu && -x $frontends ]] || { echo "build $build with -DZARNU_BUILD_BENCH=ON first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# family|language (as `frontends` names it)|extension|head|repeated unit|tail,
# head, unit and the optional tail as Python string escapes (\n is a line
# feed).
families='js-comment|javascript|js||/*a
ts-comment|typescript|ts||/*a
tsx-comment|tsx|tsx||/*a
c-comment|c|c||/*a
go-comment|go|go|package p\n|/*a
php-comment|php|php|<?php\n|/*a
rust-comment|rust|rs||/*a
js-regex-class|javascript|js||=/[a
ts-regex-class|typescript|ts||=/[a
tsx-regex-class|tsx|tsx||=/[a
js-template|javascript|js||`${a
c-string|c|c||"a\\\n
go-string|go|go|package p\n|"a\\\n
rust-string|rust|rs||"a\\\n
python-string|python|py||"a\\\n
python-fstring|python|py||f"{a\n
php-interpolation|php|php|<?php\n|echo "a{$x\n
php-arrow|php|php|<?php\n|"$a->\n
powershell-comment|powershell|ps1||<#a
powershell-subexpression|powershell|ps1||"$(a\n
kotlin-raw-string|kotlin|kt|val s = """\n|a ${b} $c\n
kotlin-flat-list|kotlin|kt|val a = listOf(|1,|1)\n'

# CPU seconds grow with the machine's load (shared cores), so the load
# average is printed before and after.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %6s %8s %9s %8s %7s  %s\n' family KB cpu_s peak_kb steps limit% outcome
while IFS='|' read -r family language ext head unit tail; do
  if [[ -n $selected && " $selected " != *" $family "* ]]; then continue; fi
  for kb in $sizes; do
    file="$work/$family.$ext"
    python3 -c '
import sys
head, unit, tail = (a.encode().decode("unicode_escape") for a in sys.argv[1:4])
size = int(sys.argv[4]) * 1000
n = max(0, (size - len(head) - len(tail)) // len(unit))
open(sys.argv[5], "w").write(head + unit * n + tail)' "$head" "$unit" "$tail" "$kb" "$file"
    /usr/bin/time -o "$work/time" -f '%U %S %M' "$zarnu" metrics "$file" >"$work/out.json" 2>/dev/null || true
    read -r cpu peak < <(tail -n 1 "$work/time" | awk '{ printf "%.2f %d\n", $1 + $2, $3 }')
    outcome=$(jq -r '[.diagnostics[] | select(.severity == "fatal") | .message][0] // "measured"' "$work/out.json" 2>/dev/null ||
      echo "no report")
    steps=- share=-
    if [[ $language != kotlin ]]; then
      echo "$file" >"$work/list"
      read -r _ steps limit share _ < <("$frontends" steps "$language" "$work/list")
    fi
    printf '%-26s %6s %8s %9s %8s %7s  %s\n' "$family" "$kb" "$cpu" "$peak" "$steps" "$share" "$outcome"
  done
done <<<"$families"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
