# Shared by the benchmarks of the generated-grammar corpus tool; sourced.

# Builds antlr_corpus in the Release tree $1 of the source tree $2 and sets
# $tool to it; on failure prints the end of the build log and exits.
antlr_corpus_build() {
    local build=$1 here=$2 log
    log=$(mktemp)
    if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF &&
        cmake --build "$build" --target antlr_corpus; } >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        exit 1
    fi
    rm -f "$log"
    tool="$build/bench/antlr_corpus"
}

# Scans corpus $2 (named $1 in the headings) once per job count of $4,
# with the further scan options $5 (if any), writing into folder $3: the
# summary and peak memory of each run; exits unless every run has the
# outcomes of the first, which stay in $3/outcomes-<first>.txt.
antlr_corpus_scan_jobs() {
    local name=$1 corpus=$2 work=$3 jobs=$4 options=${5:-} n first
    for n in $jobs; do
        echo "== $name, $n jobs"
        /usr/bin/time -f "peak RSS %M KB" "$tool" scan --jobs "$n" $options "$corpus" >"$work/scan-$n.txt" 2>"$work/time-$n.txt" || true
        sed -n '1,/^outcomes:/p' "$work/scan-$n.txt" | grep -v '^outcomes:'
        grep -c '^== ' "$work/scan-$n.txt" | sed 's/^/files with errors or failures: /' || true
        cat "$work/time-$n.txt"
        sed -n '/^outcomes:/,$p' "$work/scan-$n.txt" >"$work/outcomes-$n.txt"
    done
    first=$(set -- $jobs; echo "$1")
    for n in $jobs; do
        if ! cmp -s "$work/outcomes-$first.txt" "$work/outcomes-$n.txt"; then
            echo "outcomes differ between $first and $n jobs" >&2
            exit 1
        fi
    done
    echo "outcomes identical for jobs: $jobs"
}

# Parses corpus $2 (named $1 in the heading) with full-context prediction
# alone and with the two-stage parse, on $3 jobs, with the further options
# $4 (if any); prints the summary and every file whose result differs.
antlr_corpus_compare() {
    local name=$1 corpus=$2 jobs=$3 options=${4:-}
    echo "== $name: full-context prediction alone against the two-stage parse, $jobs jobs"
    if "$tool" compare --jobs "$jobs" $options "$corpus"; then
        echo "results identical"
    else
        echo "results differ" >&2
    fi
}

# Parses corpus $2 (named $1 in the heading) with an empty prediction cache
# and again with warm caches in shuffled order on $3 jobs: every file's
# prediction work and outcome must be the same both ways.
antlr_corpus_warm() {
    local name=$1 corpus=$2 jobs=$3
    echo "== $name: prediction work with an empty cache against warm caches, $jobs jobs"
    if "$tool" warm --jobs "$jobs" "$corpus"; then
        echo "work and outcomes identical"
    else
        echo "work or outcomes differ" >&2
    fi
}

# Writes $3: about $2 MB of copies of the class template $1, whose two %d
# take the copy's number.
antlr_plain_file() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
unit, mb, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
out, size, i = [], 0, 0
while size < mb * 1_000_000:
    s = unit % (i, i)
    out.append(s)
    size += len(s)
    i += 1
open(path, "w").write("".join(out))
PY
}

# Runs `zarnu metrics` ($1 the executable) on file $2, its JSON into $3, and
# prints its status, time, peak memory and peak memory per source byte.
antlr_metrics_peak() {
    local zarnu=$1 file=$2 json=$3 status seconds kib
    /usr/bin/time -f "%e %M" -o "$json.time" "$zarnu" metrics "$file" >"$json" 2>/dev/null && status=0 || status=$?
    read -r seconds kib < <(tail -n 1 "$json.time")
    awk -v f="$(basename "$file")" -v b="$(stat -c %s "$file")" -v s="$status" -v t="$seconds" -v k="$kib" 'BEGIN {
        printf "%s, %.1f MB: status %d, %.2f s, peak %d MB, %.0f bytes per source byte\n", f, b / 1e6, s, t, k / 1024,
            k * 1024 / b }'
}

# Runs `zarnu top-offenders` ($1 the executable) over folder $2 with 1 and with
# 8 jobs, keeping at most $4 results, into folder $3; prints the time and peak
# memory of each run and exits unless both JSON outputs are byte-identical.
antlr_top_offenders_identity() {
    local zarnu=$1 corpus=$2 work=$3 max=$4 n
    for n in 1 8; do
        /usr/bin/time -f "$n jobs: %e s, peak RSS %M KB" "$zarnu" top-offenders -M cyclomatic -M cognitive \
            -M halstead.volume --max-results "$max" --num-jobs "$n" -O json "$corpus" >"$work/top-$n.json" \
            2>"$work/top-time-$n.txt" || true
        tail -n 1 "$work/top-time-$n.txt"
    done
    if cmp -s "$work/top-1.json" "$work/top-8.json"; then
        echo "JSON identical ($(wc -c <"$work/top-1.json") bytes)"
    else
        echo "JSON differs between 1 and 8 jobs" >&2
        exit 1
    fi
}
