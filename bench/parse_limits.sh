#!/usr/bin/env bash
# Inputs that make a tree-sitter lexer read the rest of the text again at
# every start of a token that never ends, or keep the error recovery busy,
# for every tree-sitter language, at 100 KB, 300 KB and 1 MB; strings nested
# in the interpolations of each other and closures nested in each other in
# every language that has them, blocks (`if` in one another) and brackets
# nested in each other in every language, and C function heads split by
# #ifdef … #else …
# #endif, each branch opening the one body (which the C retry blanks in
# every unit), and C heads with an attribute macro between the type and the
# name (an error at every unit, which leaves the first parse only the floor's
# steps: from about 700 KB on it is stopped, and the retry runs on its copy
# alone), at the same sizes; and flat valid data (array literals, long
# operator chains, call chains and string concatenations in every language,
# many decorators) at 1 MB,
# 3.3 MB and 10 MB. For each: the CPU time and peak memory of `zarnu metrics`, the CPU
# growth over the size before, the steps its parse took against the limit
# (or "stopped" when the limit ended it) and the fatal message when there is
# one. Every run up to 1 MB should stay within 10 s of CPU time and 1 GB,
# none should end by the wall-clock guard, nested inputs should grow no
# faster than their size (300 KB to 1 MB at most 4 times), and the flat data
# should be measured at every size; steps follow the work, so they grow
# linearly with the size where the work does, and a parse whose work grows
# faster (a rereading lexer) is stopped at about the same cost whatever the
# size. Nested Ruby blocks end in one fatal "nesting too deep" at every
# size, at the cost of the parse alone, and so do Ruby conditionals and
# brackets nested past prism's limit; Java, Kotlin and SQL stop at their
# stated depths (one fatal, one SQL parse error); every tree-sitter language
# and Markdown measure valid nesting at every size (the step limit grows by
# two steps for every level of brackets passed cleanly).
# Operator chains, call chains and string concatenations are measured to
# 10 MB in every language; the Java operator chain takes the most memory
# (about 0.65 GB at 1 MB, over 4.5 GB at 10 MB), the JS and TS call chains
# about 2.4 GB. Under LIMIT_KB the largest end in the out-of-memory record:
# a parse may take half of the limit, so under 2.9 GB most 10 MB chains stop
# at about 1.5 GB, and a Ruby chain's parsing stack (a quarter of that half)
# is too small for its 1.7 million operators.
# The
# Kotlin families (a raw string left open before a run of templates, and
# one flat list literal) should stay within 10 s and 0.5 GB
# at 1 MB and grow linearly; their parser counts no steps ("-").
#
#   bench/parse_limits.sh [FAMILY...]
#   BUILD=dir   a build with -DZARNU_BUILD_BENCH=ON (default: build/bench)
#   SIZES="100 300 1000"   sizes in KB
#   DATA_SIZES="1000 3300 10000"   sizes in KB of the flat data families
#   RUNS=3      runs per input: the least CPU time and the largest peak
#               memory of them (default 1)
#   LIMIT_KB=n  run zarnu under `ulimit -v n`, for a shared machine (a run
#               over it ends in the out-of-memory record: "no report")
# Without the `frontends` tool of a bench build the steps are "-".
set -euo pipefail
set -f  # the units hold glob characters
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build/bench}"
zarnu="$build/src/cli/zarnu"
frontends="$build/bench/frontends"
sizes=${SIZES:-"100 300 1000"}
data_sizes=${DATA_SIZES:-"1000 3300 10000"}
selected="$*"
runs=${RUNS:-1}
[[ -x $zarnu ]] || { echo "build $build first (-DZARNU_BUILD_BENCH=ON for the step counts)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# family|language (as `frontends` names it)|extension|head|repeated unit
# [|inner|closing unit|tail]: the head, n units, the inner text, n closing
# units and the tail, n as large as the size allows; all as Python string
# escapes (\n is a line feed).
families='js-comment|javascript|js||/*a
ts-comment|typescript|ts||/*a
tsx-comment|tsx|tsx||/*a
c-comment|c|c||/*a
c-split-head|c|c||#ifdef A\nint f(int a) {\n#else\nint f(long a) {\n#endif\n  return a;\n}\n
c-attribute-macro|c|c||static void printflike(3, 4)\ng(int a, const char *fmt, ...)\n{ if (a) return; }\n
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
powershell-nested-string|powershell|ps1|$x = |"$(|1|)"|\n
python-nested-fstring|python|py|s = |f\x27{|1|}\x27|\n
js-nested-template|javascript|js|s = |`${|1|}`|;\n
ts-nested-template|typescript|ts|s = |`${|1|}`|;\n
php-nested-interpolation|php|php|<?php\n$s = |"{$a[|1|]}"|;\n
ruby-nested-interpolation|ruby|rb|s = |"#{|1|}"|\n
js-nested-arrow|javascript|js|f = |() => |1||;\n
ts-nested-arrow|typescript|ts|f = |() => |1||;\n
python-nested-lambda|python|py|f = |lambda: |1||\n
php-nested-arrow|php|php|<?php\n$f = |fn() => |1||;\n
rust-nested-closure|rust|rs|fn main() { let f = |\x7c\x7c |1||; }\n
go-nested-func|go|go|package p\nvar f = |func() any { return |1| }|\n
powershell-nested-scriptblock|powershell|ps1|$f = |{ |1| }|\n
ruby-nested-lambda|ruby|rb|f = |-> { |1| }|\n
ruby-nested-block|ruby|rb||a.each do \x7cx\x7c\n|1\n|end\n|
powershell-nested-parens|powershell|ps1|$x = |(|1|)|\n
c-nested-if|c|c|int f(int a) {\n|if (a) {\n|a++;\n|}\n|}\n
c-nested-parens|c|c|int a = |(|1|)|;\n
go-nested-if|go|go|package p\nfunc f(a bool) {\n|if a {\n|f(a)\n|}\n|}\n
go-nested-parens|go|go|package p\nvar a = |(|1|)|\n
powershell-nested-if|powershell|ps1||if ($a) {\n|$a\n|}\n|
python-nested-brackets|python|py|a = |[|1|]|\n
python-nested-parens|python|py|a = |(|1|)|\n
rust-nested-if|rust|rs|fn f() {\n|if a {\n|f();\n|}\n|}\n
rust-nested-parens|rust|rs|fn main() { let a = |(|1|)|; }\n
js-nested-if|javascript|js||if (a) {\n|a++;\n|}\n|
js-nested-parens|javascript|js|a = |(|1|)|;\n
ts-nested-if|typescript|ts||if (a) {\n|a++;\n|}\n|
ts-nested-parens|typescript|ts|a = |(|1|)|;\n
php-nested-if|php|php|<?php\n|if ($a) {\n|$a++;\n|}\n|
php-nested-parens|php|php|<?php\n$a = |(|1|)|;\n
ruby-nested-if|ruby|rb||if a\n|1\n|end\n|
ruby-nested-parens|ruby|rb|a = |(|1|)|\n
sql-nested-parens|sql|sql|SELECT |(|1|)|;\n
sql-nested-subquery|sql|sql|SELECT * FROM |(SELECT * FROM |t| ) AS s|;\n
java-nested-if|java|java|class A { void f() {\n|if (a) {\n|g();\n|}\n|} }\n
java-nested-parens|java|java|class A { int a = |(|1|)|; }\n
kotlin-nested-if|kotlin|kt|fun f() {\n|if (a) {\n|g()\n|}\n|}\n
kotlin-nested-parens|kotlin|kt|val a = |(|1|)|\n
markdown-nested-quote|markdown|md||>| a\n||
markdown-nested-list|markdown|md||- |a\n||
markdown-nested-brackets|markdown|md||[|a|](u)|\n
kotlin-raw-string|kotlin|kt|val s = """\n|a ${b} $c\n
kotlin-flat-list|kotlin|kt|val a = listOf(|1,|1||)\n'
# Valid flat data, at DATA_SIZES: array literals, operator chains and a
# function under many decorators.
data_families='go-array|go|go|package p\nvar a = []int{|1,|1||}\n
js-array|javascript|js|a = [|1,|1||];\n
ts-array|typescript|ts|a = [|1,|1||];\n
php-array|php|php|<?php\n$a = [|1,|1||];\n
python-array|python|py|a = [|1,|1||]\n
rust-array|rust|rs|const A: &[i32] = &[|1,|1||];\n
c-array|c|c|int a[] = {|1,|1||};\n
powershell-array|powershell|ps1|$a = @(|1,|1||)\n
js-chain|javascript|js|a = a|+a|||;\n
js-call-chain|javascript|js|a|.b()|||;\n
ts-call-chain|typescript|ts|a|.b()|||;\n
go-call-chain|go|go|package p\nvar a = a|.b()|||\n
python-call-chain|python|py|a = a|.b()|||\n
rust-call-chain|rust|rs|fn f() { a|.b()|||; }\n
ruby-call-chain|ruby|rb|a|.b()|||\n
java-call-chain|java|java|class A { void f() { a|.b()|||; } }\n
kotlin-call-chain|kotlin|kt|val a = a|.b()|||\n
php-call-chain|php|php|<?php\n$a|->b()|||;\n
powershell-call-chain|powershell|ps1|$a|.b()|||\n
c-field-chain|c|c|int f() { return a|->b|||; }\n
js-string-chain|javascript|js|a = "a"| + "a"|||;\n
ts-string-chain|typescript|ts|a = "a"| + "a"|||;\n
python-string-chain|python|py|a = "a"| + "a"|||\n
go-string-chain|go|go|package p\nvar a = "a"| + "a"|||\n
rust-string-chain|rust|rs|fn f() { String::new()| + "a"|||; }\n
java-string-chain|java|java|class A { String s = "a"| + "a"|||; }\n
kotlin-string-chain|kotlin|kt|val s = "a"| + "a"|||\n
php-string-chain|php|php|<?php\n$a = "a"| . "a"|||;\n
powershell-string-chain|powershell|ps1|$a = "a"| + "a"|||\n
sql-string-chain|sql|sql|SELECT \x27a\x27| \x7c\x7c \x27a\x27|||;\n
c-string-chain|c|c|const char *s = "a"| "a"|||;\n
ts-chain|typescript|ts|a = a|+a|||;\n
ruby-chain|ruby|rb|a = "a"| + "a"|||\n
java-chain|java|java|class A { int f() { return a|+a|||; } }\n
kotlin-chain|kotlin|kt|val a = a|+a|||\n
sql-chain|sql|sql|SELECT a|+a|||;\n
python-chain|python|py|a = a|+a|||\n
go-chain|go|go|package p\nvar a = a|+a|||\n
php-chain|php|php|<?php\n$a = $a|+$a|||;\n
rust-chain|rust|rs|fn f() { a|+a|||; }\n
c-chain|c|c|int f() { return a|+a|||; }\n
powershell-chain|powershell|ps1|$a = $a|+$a|||\n
python-decorators|python|py||@d\n|def f(): pass\n||'

# CPU seconds grow with the machine's load (shared cores), so the load
# average is printed before and after.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %6s %8s %7s %7s %8s %7s  %s\n' family KB cpu_s growth rss_mb steps limit% outcome
run_families() {
  local list=$1 family_sizes=$2 family language ext head unit inner close tail kb previous cpu rss outcome steps share status run
  while IFS='|' read -r family language ext head unit inner close tail; do
    if [[ -n $selected && " $selected " != *" $family "* ]]; then continue; fi
    previous=
    for kb in $family_sizes; do
      file="$work/$family.$ext"
      python3 -c '
import sys
head, unit, inner, close, tail = (a.encode().decode("unicode_escape") for a in sys.argv[1:6])
size = int(sys.argv[6]) * 1000
fixed = len((head + inner + tail).encode())
n = max(0, (size - fixed) // len((unit + close).encode()))
open(sys.argv[7], "w").write(head + unit * n + inner + close * n + tail)' "$head" "$unit" "$inner" "$close" "$tail" "$kb" "$file"
      : >"$work/times"
      for ((run = 0; run < runs; run++)); do
        status=0
        (if [[ -n ${LIMIT_KB:-} ]]; then ulimit -v "$LIMIT_KB"; fi
         exec /usr/bin/time -o "$work/time" -f '%U %S %M' "$zarnu" metrics "$file") >"$work/out.json" 2>/dev/null || status=$?
        tail -n 1 "$work/time" >>"$work/times"
      done
      read -r cpu rss < <(awk 'NR == 1 || $1 + $2 < cpu { cpu = $1 + $2 } $3 > rss { rss = $3 }
        END { printf "%.2f %.0f\n", cpu, rss / 1024 }' "$work/times")
      growth=-
      [[ -n $previous ]] && growth=$(awk -v a="$cpu" -v b="$previous" 'BEGIN { printf "x%.1f", a / (b > 0.01 ? b : 0.01) }')
      previous=$cpu
      # The report of deep nesting nests deeper than jq reads: the fatal
      # diagnostic is found by its text, which comes first.
      outcome="no report"
      if [[ -s $work/out.json ]]; then
        outcome=$(head -c 4096 "$work/out.json" | grep -o '"severity":"fatal","code":"[^"]*","message":"[^"]*"' |
          head -n 1 | sed 's/.*"message":"//; s/"$//') || true
        outcome=${outcome:-measured}
      fi
      outcome="$outcome (status $status)"
      steps=- share=-
      if [[ -x $frontends && $language != ruby && $language != kotlin && $language != java && $language != sql && $language != markdown ]]; then
        echo "$file" >"$work/list"
        read -r _ steps _ share _ < <("$frontends" steps "$language" "$work/list")
      fi
      printf '%-30s %6s %8s %7s %7s %8s %7s  %s\n' "$family" "$kb" "$cpu" "$growth" "$rss" "$steps" "$share" "$outcome"
    done
  done <<<"$list"
}
run_families "$families" "$sizes"
run_families "$data_families" "$data_sizes"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
