#!/usr/bin/env bash
# Throughput and memory of `zarnu top-offenders` over large real trees, with
# one worker and with one job per core, and peak memory against the number of
# files.
#
# Usage: bench/top_offenders.sh [TREE...]
#   ZARNU=path/to/zarnu   binary to measure (default: a Release build made in
#                         build/bench from this checkout)
#   RUNS=n                runs per setting; the fastest counts (default 3)
#   JOBS=n                the parallel job count (default: nproc)
# Default trees: the C headers under /usr/include and, when this build has a
# Python front-end, the Python standard library.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-3}"
cores="${JOBS:-$(nproc)}"

if [[ -z "${ZARNU:-}" ]]; then
    ZARNU="$here/build/bench/src/cli/zarnu"
    build_log="$(mktemp)"
    if ! { cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_TESTS=OFF &&
        cmake --build "$here/build/bench" -j 3 --target zarnu; } >"$build_log" 2>&1; then
        tail -n 30 "$build_log" >&2
        exit 1
    fi
    rm -f "$build_log"
fi
[[ -x "$ZARNU" ]] || { echo "no zarnu binary at $ZARNU" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

trees=("$@")
if [[ ${#trees[@]} -eq 0 ]]; then
    trees=(/usr/include)
    py_lib="$(ls -d /usr/lib/python3.[0-9]* 2>/dev/null | sort -V | tail -n 1 || true)"
    if [[ -n "$py_lib" ]]; then
        mkdir -p "$scratch/probe"
        printf 'def f(x):\n    return x\n' >"$scratch/probe/p.py"
        if "$ZARNU" top-offenders -M cyclomatic "$scratch/probe" | grep -q 'p.py'; then trees+=("$py_lib"); fi
    fi
fi

# "files bytes" that a run analyses: known extensions, hidden entries
# skipped, links to files counted (the walk sends them).
count_input() {
    find "$1" -mindepth 1 -name '.*' -prune -o \( -type f -o -type l \) -print0 |
        python3 -c '
import os, sys
exts = {"c","h","py","ts","mts","cts","js","mjs","cjs","tsx","jsx","rs","go","rb","kt","kts","java",
        "ps1","psm1","psd1","php","php3","php4","php5","php7","php8","phtml","md","mkd","mdx","mkdn",
        "mdown","markdown","sql","ddl","dml"}
files = size = 0
for p in sys.stdin.buffer.read().split(b"\0"):
    if not p:
        continue
    name = os.path.basename(p).decode("utf-8", "replace")
    dot = name.rfind(".")
    if dot <= 0 or dot == len(name) - 1 or name[dot + 1:].lower() not in exts:
        continue
    if not os.path.isfile(p):
        continue
    files += 1
    size += os.stat(p).st_size
print(files, size)
'
}

# Prints "seconds peak_kib cpu_seconds": wall and CPU time of the fastest of
# $runs runs, peak memory over all of them.
measure() {
    local tree="$1" jobs="$2" best_s="" best_cpu="" best_kib=0 log
    log="$scratch/time.log"
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -v "$ZARNU" top-offenders -M cyclomatic -M cognitive -j "$jobs" --max-results 10 "$tree" \
            >/dev/null 2>"$log" || { cat "$log" >&2; exit 1; }
        local s kib cpu
        s="$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); t = 0; for (k = 1; k <= n; k++) t = t * 60 + p[k]; print t}' "$log")"
        kib="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")"
        cpu="$(awk -F': ' '/User time|System time/ {t += $2} END {print t}' "$log")"
        if [[ -z "$best_s" ]] || awk -v a="$s" -v b="$best_s" 'BEGIN {exit !(a < b)}'; then
            best_s="$s"
            best_cpu="$cpu"
        fi
        if ((kib > best_kib)); then best_kib="$kib"; fi
    done
    echo "$best_s $best_kib $best_cpu"
}

echo "zarnu: $ZARNU; cores: $cores; runs per setting: $runs (fastest kept, peak memory is the largest)"
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-24s %7s %7s %5s %8s %9s %7s %8s %8s %8s\n' tree files MB jobs seconds files/s MB/s peak_MB speedup cpu_s
for tree in "${trees[@]}"; do
    read -r files bytes < <(count_input "$tree")
    read -r s1 k1 c1 < <(measure "$tree" 1)
    read -r sn kn cn < <(measure "$tree" "$cores")
    for row in "1 $s1 $k1 $c1" "$cores $sn $kn $cn"; do
        read -r j s k c <<<"$row"
        awk -v tree="$tree" -v files="$files" -v bytes="$bytes" -v j="$j" -v s="$s" -v kib="$k" -v s1="$s1" -v cpu="$c" \
            'BEGIN { if (s < 0.001) s = 0.001;
                     printf "%-24s %7d %7.1f %5d %8.2f %9.0f %7.2f %8.1f %8.2f %8.2f\n",
                            tree, files, bytes / 1e6, j, s, files / s, bytes / 1e6 / s, kib / 1024, s1 / s, cpu }'
    done
done
echo "jobs 1 runs one worker thread; jobs N runs N-1 workers and the directory walker."
echo "cpu_s is user + system time: similar values at both job counts mean no work is lost to"
echo "coordination, and a speed-up short of the job count comes from cores busy elsewhere."
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# Memory against the number of files: hard links to one small file, so only
# the result list (and the queue of paths) grows with the count.
printf 'int f(int a)\n{\n    if (a > 1) {\n        return a;\n    }\n    return 0;\n}\n' >"$scratch/seed.c"
echo
printf '%-24s %7s %5s %8s %8s\n' synthetic files jobs seconds peak_MB
for n in 2000 20000; do
    dir="$scratch/n$n"
    mkdir -p "$dir"
    for ((i = 0; i < n; i++)); do
        sub="$dir/d$((i / 500))"
        [[ -d "$sub" ]] || mkdir "$sub"
        ln "$scratch/seed.c" "$sub/file_$i.c"
    done
    read -r s k _ < <(measure "$dir" "$cores")
    awk -v n="$n" -v j="$cores" -v s="$s" -v kib="$k" \
        'BEGIN { printf "%-24s %7d %5d %8.2f %8.1f\n", "copies of one C file", n, j, s, kib / 1024 }'
done
