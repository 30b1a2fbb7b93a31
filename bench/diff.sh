#!/usr/bin/env bash
# Time of `zarnu diff` on a large change, against the analysis of the same
# files by `top-offenders` on as many threads, and the git share.
#
# A scratch repository gets the files of TREE (default /usr/include) that
# zarnu analyses in one commit and, in a second, an edit to EDITS of them
# spread evenly over the sorted list. `zarnu diff` analyses each changed file
# twice (both revisions) on all the CPUs it may use, so its time should be
# near twice the `top-offenders` run over the changed files with as many
# consumers; the rest is git access, measured on its own by diff_git_access
# (the command's reads without the analyses).
#
# Usage: bench/diff.sh [TREE]
#   RUNS=n    runs per measurement; the fastest counts (default 3)
#   EDITS=n   files edited (default 150)
#   CPUS=list run every command pinned to these CPUs (taskset -c), so that
#             two builds compare on the same share of a busy machine
#   REF=exe   also time this other zarnu build's diff, and check that both
#             print the same bytes
#   SCALE=list  also run the diff on CPU 0 alone and on these CPUs (taskset
#             -c, e.g. 0-5), and print the wall-time and CPU-time ratios of
#             the two and whether their standard output and standard error
#             are identical (the thread count follows the CPUs)
#   ZARNU=exe time this build instead of building one
#
# A real history instead of one generated edit:
#   HISTORY="pkg@v1 pkg@v2 ..."  one commit per package version, in the
#             order given, holding the version's files that match FILES
#             (tar wildcards, default "*.kt *.kts *.java"); the tarballs are
#             fetched once with `npm pack` into build/bench/diff_history.
#             HISTORY=react-native takes the first release of eleven
#             consecutive minor versions, 0.79.0 to 0.89.0 (about 750
#             Kotlin and Java files, some 200 changed per release). Each
#             commit's diff against the one before runs on CPU 0 and on the
#             CPUs of SCALE (default 0-5), runs alternating; printed per
#             commit and as medians: the wall-time and CPU-time ratios, and
#             whether stdout and stderr are identical (and, with REF, the
#             same as REF's on the many CPUs).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-3}"
edits="${EDITS:-150}"
tree="${1:-/usr/include}"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")
build="$here/build/bench"

if [[ -n "${ZARNU:-}" ]]; then
    zarnu=$(realpath "$ZARNU")
else
    build_log="$(mktemp)"
    targets=(zarnu)
    [[ -z "${HISTORY:-}" ]] && targets+=(diff_git_access)
    if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_TESTS=OFF \
            -DZARNU_BUILD_BENCH=ON &&
        cmake --build "$build" -j 3 --target "${targets[@]}"; } >"$build_log" 2>&1; then
        tail -n 30 "$build_log" >&2
        exit 1
    fi
    rm -f "$build_log"
    zarnu="$build/src/cli/zarnu"
fi
git_access="$build/bench/diff_git_access"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
repo="$scratch/repo"
mkdir -p "$repo"
export GIT_CONFIG_NOSYSTEM=1 HOME="$scratch" GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.invalid \
    GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.invalid GITHUB_ACTIONS=

# The tarball of npm package version SPEC (name@version) in DIR, fetched
# once; prints its path.
npm_tarball() {
    local spec=$1 dir=$2 name
    name=${spec%@*}
    name=${name#@}
    name="${name//\//-}-${spec##*@}.tgz"
    [[ -f "$dir/$name" ]] || name=$(cd "$dir" && npm pack --silent "$spec")
    echo "$dir/$name"
}

ratio() { awk -v a="$1" -v b="$2" -v scale="$3" 'BEGIN { printf "%.2f", scale * a / b }'; }
# The least and the greatest of the numbers given, "least-greatest".
range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd-; }
# Median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The HISTORY benchmark (see the usage above).
history_main() {
    local many="${SCALE:-0-5}" patterns="${FILES:-*.kt *.kts *.java}" cache="$build/diff_history"
    local -a versions
    if [[ "$HISTORY" == react-native ]]; then
        for minor in $(seq 79 89); do versions+=("react-native@0.$minor.0"); done
    else
        read -r -a versions <<<"$HISTORY"
    fi
    mkdir -p "$cache"
    git -C "$repo" init -q -b main
    local spec tarball
    for spec in "${versions[@]}"; do
        tarball=$(npm_tarball "$spec" "$cache")
        find "$repo" -mindepth 1 -maxdepth 1 -not -name .git -exec rm -rf {} +
        # set -f: the patterns reach tar unexpanded; a version with no file
        # of them leaves an empty commit.
        (set -f; tar -xzf "$tarball" -C "$repo" --strip-components=1 --wildcards $patterns 2>/dev/null) || true
        git -C "$repo" add -A
        git -C "$repo" commit -q --allow-empty -m "$spec"
    done
    local -a commits
    mapfile -t commits < <(git -C "$repo" rev-list --reverse HEAD)
    cd "$repo"
    echo "history: ${#commits[@]} commits (${versions[0]} to ${versions[-1]}), files $patterns;" \
        "$(git ls-files | wc -l) files at the last"
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    # "wall cpu" of one diff on the CPUs given, its outputs in $scratch/out.NAME
    # and err.NAME (log timestamps dropped).
    timed_diff() {
        local cpus=$1 from=$2 to=$3 name=$4 exe=${5:-$zarnu}
        /usr/bin/time -o "$scratch/time" -f "%e %U %S" taskset -c "$cpus" "$exe" diff --from "$from" --to "$to" \
            >"$scratch/out.$name" 2>"$scratch/err.raw" || true
        sed -E 's/^\[[0-9TZ:.-]+ /[/' "$scratch/err.raw" >"$scratch/err.$name"
        read -r wall user sys < <(tail -n 1 "$scratch/time")
        awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f %.2f", w, u + s }'
    }
    same() { cmp -s "$scratch/out.$1" "$scratch/out.$2" && cmp -s "$scratch/err.$1" "$scratch/err.$2"; }
    local -a wall_ratios cpu_ratios
    local all_same=yes ref_same=yes
    printf '%-16s %5s  %13s  %13s  %5s %5s  %s\n' commit files "one: wall cpu" "many: wall cpu" wall cpu outputs
    for ((k = 1; k < ${#commits[@]}; ++k)); do
        local from=${commits[k - 1]} to=${commits[k]} best_1="" cpu_1="" best_n="" cpu_n="" w c verdict=identical
        for ((r = 0; r < runs; ++r)); do
            # Alternating, so that a change of the machine's load falls on both.
            read -r w c <<<"$(timed_diff 0 "$from" "$to" one.$r)"
            if [[ -z "$best_1" ]] || awk -v a="$w" -v b="$best_1" 'BEGIN { exit !(a < b) }'; then best_1=$w cpu_1=$c; fi
            read -r w c <<<"$(timed_diff "$many" "$from" "$to" many.$r)"
            if [[ -z "$best_n" ]] || awk -v a="$w" -v b="$best_n" 'BEGIN { exit !(a < b) }'; then best_n=$w cpu_n=$c; fi
            same one.0 one.$r && same one.0 many.$r || verdict=DIFFERENT
        done
        if [[ -n "${REF:-}" ]]; then
            timed_diff "$many" "$from" "$to" ref "$REF" >/dev/null
            if ! same one.0 ref; then verdict="$verdict, REF DIFFERENT"; ref_same=no; fi
        fi
        [[ "$verdict" == identical* ]] || all_same=no
        wall_ratios+=("$(ratio "$best_n" "$best_1" 1)")
        cpu_ratios+=("$(ratio "$cpu_n" "$cpu_1" 1)")
        printf '%-16s %5s  %6s %6s  %6s %6s  %5s %5s  %s\n' "$(git log -1 --format=%s "$to")" \
            "$(git diff --name-only "$from" "$to" | wc -l)" "$best_1" "$cpu_1" "$best_n" "$cpu_n" \
            "${wall_ratios[-1]}" "${cpu_ratios[-1]}" "$verdict"
    done
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "median wall ratio, CPUs $many / CPU 0: $(median "${wall_ratios[@]}") ($(range "${wall_ratios[@]}"))"
    echo "median CPU ratio, CPUs $many / CPU 0:  $(median "${cpu_ratios[@]}") ($(range "${cpu_ratios[@]}"))"
    echo "stdout and stderr of every run identical: $all_same"
    [[ -n "${REF:-}" ]] && echo "the same as REF's: $ref_same"
    return 0
}

if [[ -n "${HISTORY:-}" ]]; then
    history_main "$@"
    exit
fi

exts='c|h|go|ps1|py|rs|js|jsx|ts|tsx|php|rb|sql|java|kt|kts|md'
(cd "$tree" && find . -type f -regextype posix-extended -regex ".*\.($exts)" -size -512k -print0 |
    xargs -0 cp --parents -t "$repo")
git -C "$repo" init -q -b main
git -C "$repo" add -A
git -C "$repo" commit -q -m base
mapfile -d '' files < <(cd "$repo" && find . -type f -not -path './.git/*' -print0 | sort -z)
((edits > ${#files[@]})) && edits=${#files[@]}
edited=()
for ((k = 0; k < edits; ++k)); do
    i=$((k * ${#files[@]} / edits))
    f="${files[$i]#./}"
    # A comment (or a paragraph) in the file's own syntax.
    case "$f" in
        *.py | *.rb | *.ps1) line="# zarnu bench edit $i" ;;
        *.sql) line="-- zarnu bench edit $i" ;;
        *.md) line="Edited for the benchmark, $i." ;;
        *) line="// zarnu bench edit $i" ;;
    esac
    printf '\n%s\n' "$line" >>"$repo/$f"
    edited+=("$f")
done
git -C "$repo" commit -q -a -m edit
echo "repository: ${#files[@]} files from $tree, ${#edited[@]} edited"

# Best wall time of RUNS runs of a command, in seconds.
best_time() {
    local best="" start took
    for ((r = 0; r < runs; ++r)); do
        start=$(date +%s%N)
        "${pin[@]}" "$@" >/dev/null 2>&1 || true  # files with syntax errors end with status 1
        took=$(($(date +%s%N) - start))
        if [[ -z "$best" ]] || ((took < best)); then best=$took; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

cd "$repo"
cpus=$("${pin[@]}" nproc)
t_diff=$(best_time "$zarnu" diff --from HEAD~1 --to HEAD)
# top-offenders' producer thread counts among its jobs.
t_top=$(best_time "$zarnu" top-offenders --num-jobs $((cpus + 1)) -M cyclomatic --max-results 1 "${edited[@]}")
git_line=$("${pin[@]}" "$git_access" HEAD~1 HEAD "$runs")
t_git=${git_line%% *}
rows=$("$zarnu" diff --from HEAD~1 --to HEAD 2>/dev/null | grep -c '^| [^F-]' || true)

echo "CPUs:                               ${cpus}"
echo "zarnu diff:                         ${t_diff} s (${rows} rows)"
echo "top-offenders, ${cpus} consumers:        ${t_top} s"
echo "git access alone:                   ${git_line}"
echo "diff / top-offenders:               $(ratio "$t_diff" "$t_top" 1) (two sides: near 2)"
echo "git share of diff:                  $(ratio "$t_git" "$t_diff" 100) %"
if [[ -n "${REF:-}" ]]; then
    t_ref=$(best_time "$REF" diff --from HEAD~1 --to HEAD)
    echo "REF diff:                           ${t_ref} s"
    echo "diff / REF diff:                    $(ratio "$t_diff" "$t_ref" 1)"
    if cmp -s <("$zarnu" diff --from HEAD~1 --to HEAD 2>/dev/null) <("$REF" diff --from HEAD~1 --to HEAD 2>/dev/null); then
        echo "outputs:                            identical"
    else
        echo "outputs:                            DIFFERENT"
    fi
fi
if [[ -n "${SCALE:-}" ]]; then
    # Best wall time of RUNS runs, with the CPU time (user + system) of that
    # run, both in seconds: "wall cpu".
    scaled_time() {
        local cpus_list="$1" best="" best_cpu="" line
        for ((r = 0; r < runs; ++r)); do
            /usr/bin/time -o "$scratch/time" -f "%e %U %S" taskset -c "$cpus_list" "$zarnu" diff --from HEAD~1 \
                --to HEAD >/dev/null 2>&1 || true
            read -r wall user sys < <(tail -n 1 "$scratch/time")
            if [[ -z "$best" ]] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
                best=$wall
                best_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
            fi
        done
        echo "$best $best_cpu"
    }
    read -r wall_1 cpu_1 <<<"$(scaled_time 0)"
    read -r wall_n cpu_n <<<"$(scaled_time "$SCALE")"
    echo "diff on CPU 0:                      ${wall_1} s wall, ${cpu_1} s CPU"
    echo "diff on CPUs ${SCALE}:$(printf '%*s' $((22 - ${#SCALE})) '')${wall_n} s wall, ${cpu_n} s CPU"
    echo "wall ratio, many / one:             $(ratio "$wall_n" "$wall_1" 1)"
    echo "CPU ratio, many / one:              $(ratio "$cpu_n" "$cpu_1" 1)"
    one_out="$scratch/one.out" one_err="$scratch/one.err" many_out="$scratch/many.out" many_err="$scratch/many.err"
    taskset -c 0 "$zarnu" diff --from HEAD~1 --to HEAD >"$one_out" 2>"$one_err" || true
    taskset -c "$SCALE" "$zarnu" diff --from HEAD~1 --to HEAD >"$many_out" 2>"$many_err" || true
    if cmp -s "$one_out" "$many_out" && cmp -s "$one_err" "$many_err"; then
        echo "one / many CPUs, stdout and stderr: identical"
    else
        echo "one / many CPUs, stdout and stderr: DIFFERENT"
    fi
fi
