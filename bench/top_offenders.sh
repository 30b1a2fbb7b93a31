#!/usr/bin/env bash
# Throughput and memory of `zarnu top-offenders` over large real trees, with
# one worker and with one worker per core.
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
    cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_TESTS=OFF >/dev/null
    cmake --build "$here/build/bench" -j "$cores" --target zarnu >/dev/null
fi
[[ -x "$ZARNU" ]] || { echo "no zarnu binary at $ZARNU" >&2; exit 1; }

trees=("$@")
if [[ ${#trees[@]} -eq 0 ]]; then
    trees=(/usr/include)
    py_lib="$(ls -d /usr/lib/python3.[0-9]* 2>/dev/null | sort -V | tail -n 1 || true)"
    if [[ -n "$py_lib" ]]; then
        probe="$(mktemp -d)"
        printf 'def f(x):\n    return x\n' >"$probe/p.py"
        if "$ZARNU" top-offenders -M cyclomatic "$probe" | grep -q 'p.py'; then trees+=("$py_lib"); fi
        rm -rf "$probe"
    fi
fi

# Files and bytes the run analyses: known extensions, hidden entries skipped,
# links not followed (a link to a file counts, as the walk sends it).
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
    try:
        st = os.stat(p)
    except OSError:
        continue
    if not os.path.isfile(p):
        continue
    files += 1
    size += st.st_size
print(files, size)
'
}

# Prints "seconds peak_kib" of the fastest of $runs runs.
measure() {
    local tree="$1" jobs="$2" best_s="" best_kib=0 log
    log="$(mktemp)"
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -v "$ZARNU" top-offenders -M cyclomatic -M cognitive -j "$jobs" --max-results 10 "$tree" \
            >/dev/null 2>"$log" || { cat "$log" >&2; exit 1; }
        local wall kib
        wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")"
        kib="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")"
        local s
        s="$(python3 -c 'import sys
parts = sys.argv[1].split(":")
sec = 0.0
for p in parts:
    sec = sec * 60 + float(p)
print(sec)' "$wall")"
        if [[ -z "$best_s" ]] || python3 -c "import sys; sys.exit(0 if $s < $best_s else 1)"; then
            best_s="$s"
        fi
        ((kib > best_kib)) && best_kib="$kib"
    done
    rm -f "$log"
    echo "$best_s $best_kib"
}

echo "zarnu: $ZARNU; cores: $cores; runs per setting: $runs (fastest kept, peak memory is the largest)"
printf '%-28s %7s %8s %5s %8s %10s %8s %9s %8s\n' tree files MB jobs seconds files/s MB/s peak_MB speedup
for tree in "${trees[@]}"; do
    read -r files bytes < <(count_input "$tree")
    read -r s1 k1 < <(measure "$tree" 1)
    read -r sn kn < <(measure "$tree" "$cores")
    for row in "1 $s1 $k1" "$cores $sn $kn"; do
        read -r j s k <<<"$row"
        python3 - "$tree" "$files" "$bytes" "$j" "$s" "$k" "$s1" <<'EOF'
import sys
tree, files, size, jobs, s, kib, s1 = sys.argv[1:]
files, size, s, kib, s1 = int(files), int(size), float(s), int(kib), float(s1)
s = max(s, 1e-3)
print(f"{tree:<28} {files:>7} {size / 1e6:>8.1f} {jobs:>5} {s:>8.2f} {files / s:>10.0f} {size / 1e6 / s:>8.2f}"
      f" {kib / 1024:>9.1f} {s1 / s:>8.2f}")
EOF
    done
done
echo "jobs 1 runs one worker thread; jobs N runs N-1 workers and the directory walker."
