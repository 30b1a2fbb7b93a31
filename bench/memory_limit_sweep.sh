#!/usr/bin/env bash
# Runs `zarnu metrics` under a sweep of address-space limits (`ulimit -v`)
# for every front-end, on a one-line file and on a long operator chain of
# about 300 KB, and sorts each run's outcome:
#   ok      status 0 and a report
#   oom     status 1, nothing on standard output, the out-of-memory record
#   fatal   status 1 with a report (its first fatal message is shown)
#   start   status 127: the loader could not map the shared libraries
#   CRASH   anything else (an abort, a signal, a raw line on standard error)
# No run may crash. Per front-end and file the limits are printed grouped
# by outcome, as ranges in MB.
#
#   bench/memory_limit_sweep.sh [LANGUAGE...]
#   ZARNU=path   the executable (default: build/release/src/cli/zarnu)
#   LIMITS="..." limits in MB (default: every 5 MB from 60 to 400, and
#                500, 700, 1000, 1500, 2000, 3000, 4000)
#   JOBS=n       parallel runs (default 2)
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu=$(realpath "${ZARNU:-$here/build/release/src/cli/zarnu}")
limits=${LIMITS:-"$(seq -s ' ' 60 5 400) 500 700 1000 1500 2000 3000 4000"}
jobs=${JOBS:-2}
[ -x "$zarnu" ] || { echo "no executable at $zarnu" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# language|extension|one line|chain head|chain unit|chain tail (Python
# string escapes; the unit is repeated to about 300 KB).
inputs='c|c|int f(void) { return 1; }\n|int a = a|+a|;\n
go|go|package p\nfunc f() int { return 1 }\n|package p\nvar a = a|+a|\n
powershell|ps1|function f { 1 }\n|$a = $a|+$a|\n
python|py|def f(): return 1\n|a = a|+a|\n
rust|rs|fn f() -> i32 { 1 }\n|fn f() { a|+a|; }\n
javascript|js|function f() { return 1; }\n|a|.b()|;\n
typescript|ts|function f(): number { return 1; }\n|let a = a|+a|;\n
php|php|<?php function f() { return 1; }\n|<?php\n$a = $a|+$a|;\n
ruby|rb|def f(a); a; end\n|a = "a"| + "a"|\n
sql|sql|SELECT 1;\n||SELECT a+a FROM t;\n|
java|java|class A { int f() { return 1; } }\n|class A { int f() { return a|+a|; } }\n
kotlin|kt|fun f() = 1\n|val a = a|+a|\n
markdown|md|# Title\n||- item [a](b)\n|'

selected="$*"
while IFS='|' read -r lang ext line head unit tail; do
  [[ -z $selected || " $selected " == *" $lang "* ]] || continue
  python3 -c "import sys; sys.stdout.write('$line')" >"$work/one-$lang.$ext"
  python3 -c "import sys
h, u, t = '$head', '$unit', '$tail'
sys.stdout.write(h + u * (300000 // len(u)) + t)" >"$work/chain-$lang.$ext"
done <<<"$inputs"

# One run: prints "file limit outcome [detail]".
probe() {
  local file=$1 mb=$2 out err status
  out="$work/$(basename "$file").$mb.out"
  err="$work/$(basename "$file").$mb.err"
  (ulimit -v $((mb * 1024)); exec "$zarnu" metrics "$file") >"$out" 2>"$err"
  status=$?
  local outcome detail=""
  if [[ $status == 0 && -s $out ]]; then
    outcome=ok
  elif [[ $status == 1 && ! -s $out ]] && grep -q 'ERROR zarnu::commands\] out of memory' "$err" &&
    ! grep -qv 'out of memory' "$err"; then
    outcome=oom
  elif [[ $status == 1 && -s $out && ! -s $err ]]; then
    outcome=fatal
    detail=$(grep -o '"severity":"fatal","code":"[^"]*","message":"[^"]*"' "$out" | head -1 | cut -d'"' -f12)
  elif [[ $status == 127 ]]; then
    outcome=start
  else
    outcome=CRASH
    detail="status $status: $(head -c 120 "$err" | tr '\n' ' ')"
  fi
  rm -f "$out" "$err"
  printf '%s\t%s\t%s\t%s\n' "$(basename "$file")" "$mb" "$outcome" "$detail"
}
export -f probe
export zarnu work

for f in "$work"/one-* "$work"/chain-*; do
  for mb in $limits; do echo "$f $mb"; done
done | xargs -P "$jobs" -n 2 bash -c 'probe "$0" "$1"' >"$work/results.tsv"

# Grouped: file, then runs of consecutive limits with the same outcome.
sort -t$'\t' -k1,1 -k2,2n "$work/results.tsv" | awk -F'\t' '
  function flush() { if (file != "") printf "  %s-%s MB: %s%s\n", from, to, outcome, (detail != "" ? " (" detail ")" : "") }
  {
    key = $3 "\t" $4
    if ($1 != file) { flush(); file = $1; print file; from = $2; to = $2; outcome = $3; detail = $4; last = key; next }
    if (key == last) { to = $2; next }
    flush(); from = $2; to = $2; outcome = $3; detail = $4; last = key
  }
  END { flush() }'
crashes=$(awk -F'\t' '$3 == "CRASH"' "$work/results.tsv" | wc -l)
echo "crashes: $crashes"
[[ $crashes == 0 ]]
