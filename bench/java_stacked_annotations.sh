#!/usr/bin/env bash
# Java members under long stacks of annotations (a method, a field, an
# interface method, a parameter, a local): `zarnu metrics` CPU time for
# 1,000, 2,000 and 4,000 annotations, the median of RUNS runs, and the ratio
# of 4,000 to 2,000, which stays near 2 where the cost is linear (at most
# 2.2). With a second executable (say, a build before a change) the two run
# alternately, and their reports must be byte-identical. Not run by CI.
#
#   bench/java_stacked_annotations.sh [ZARNU [OTHER_ZARNU]]
#   RUNS=n   runs per file and executable, the median counts (default 3)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zarnu=$(realpath "${1:-$here/build/release/src/cli/zarnu}")
other=${2:+$(realpath "$2")}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# user+system seconds of one run of `zarnu metrics $2` by executable $1;
# the report goes to $3.
cpu() {
    /usr/bin/time -o "$work/time" -f '%U %S' "$1" metrics "$2" >"$3" 2>/dev/null || true
    awk '{ print $1 + $2 }' "$work/time"
}
median() { sort -g | awk -v n="$runs" 'NR == int((n + 1) / 2)'; }

printf '%-10s %6s %10s' member count seconds
[ -n "$other" ] && printf ' %10s' other
printf '\n'
for kind in method field interface parameter local; do
    declare -A at=()
    for n in 1000 2000 4000; do
        f="$work/$kind$n.java"
        python3 - "$kind" "$n" >"$f" <<'PY'
import sys
kind, n = sys.argv[1], int(sys.argv[2])
anns = "".join('    @Ann%d(value = "v%d", n = %d)\n' % (i % 7, i, i) for i in range(n))
print({
    "method": "class A {\n" + anns + "    public String f(int a) { return null; }\n}",
    "field": "class A {\n" + anns + "    private java.util.List<String> xs;\n}",
    "interface": "interface A {\n" + anns + "    String f();\n}",
    "parameter": "class A {\n    void f(\n" + anns + "    String a) {}\n}",
    "local": "class A {\n  void f() {\n" + anns + "    final String a = null;\n  }\n}",
}[kind])
PY
        mine=() theirs=()
        for _ in $(seq "$runs"); do
            mine+=("$(cpu "$zarnu" "$f" "$work/mine.json")")
            if [ -n "$other" ]; then
                theirs+=("$(cpu "$other" "$f" "$work/theirs.json")")
                cmp -s "$work/mine.json" "$work/theirs.json" || { echo "reports differ: $kind, $n" >&2; exit 1; }
            fi
        done
        at[$n]=$(printf '%s\n' "${mine[@]}" | median)
        printf '%-10s %6d %10.2f' "$kind" "$n" "${at[$n]}"
        [ -n "$other" ] && printf ' %10.2f' "$(printf '%s\n' "${theirs[@]}" | median)"
        printf '\n'
    done
    printf '%-10s 4000 / 2000 = %.2f\n' "$kind" "$(echo "${at[4000]} / ${at[2000]}" | bc -l)"
    unset at
done
