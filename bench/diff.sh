#!/usr/bin/env bash
# Time of `zarnu diff` on a large C change, against the analysis of the same
# files by `top-offenders` with one consumer thread, and the git share.
#
# A scratch repository gets the C headers of TREE (default /usr/include) in
# one commit and, in a second, an edit to every tenth of them. `zarnu diff`
# analyses each changed file twice (both revisions) on one thread, so its
# time should be near twice the one-consumer `top-offenders` run over the
# changed files; the rest is git access, measured on its own by
# diff_git_access (the command's reads without the analyses).
#
# Usage: bench/diff.sh [TREE]
#   RUNS=n   runs per measurement; the fastest counts (default 3)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-3}"
tree="${1:-/usr/include}"
build="$here/build/bench"

build_log="$(mktemp)"
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_TESTS=OFF \
        -DZARNU_BUILD_BENCH=ON &&
    cmake --build "$build" -j 3 --target zarnu diff_git_access; } >"$build_log" 2>&1; then
    tail -n 30 "$build_log" >&2
    exit 1
fi
rm -f "$build_log"
zarnu="$build/src/cli/zarnu"
git_access="$build/bench/diff_git_access"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
repo="$scratch/repo"
mkdir -p "$repo"
export GIT_CONFIG_NOSYSTEM=1 HOME="$scratch" GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.invalid \
    GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.invalid GITHUB_ACTIONS=

(cd "$tree" && find . -name '*.h' -type f -print0 | xargs -0 cp --parents -t "$repo")
git -C "$repo" init -q -b main
git -C "$repo" add -A
git -C "$repo" commit -q -m base
mapfile -d '' headers < <(cd "$repo" && find . -name '*.h' -type f -print0 | sort -z)
edited=()
for ((i = 0; i < ${#headers[@]}; i += 10)); do
    f="${headers[$i]#./}"
    printf '\nstatic int zarnu_bench_edit_%d(int a) { if (a > 0) return 1; return 0; }\n' "$i" >>"$repo/$f"
    edited+=("$f")
done
git -C "$repo" commit -q -a -m edit
echo "repository: ${#headers[@]} headers from $tree, ${#edited[@]} edited"

# Best wall time of RUNS runs of a command, in seconds.
best_time() {
    local best="" start took
    for ((r = 0; r < runs; ++r)); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true  # headers with syntax errors end with status 1
        took=$(($(date +%s%N) - start))
        if [[ -z "$best" ]] || ((took < best)); then best=$took; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}
ratio() { awk -v a="$1" -v b="$2" -v scale="$3" 'BEGIN { printf "%.2f", scale * a / b }'; }

cd "$repo"
t_diff=$(best_time "$zarnu" diff --from HEAD~1 --to HEAD)
t_top=$(best_time "$zarnu" top-offenders --num-jobs 2 -M cyclomatic --max-results 1 "${edited[@]}")
git_line=$("$git_access" HEAD~1 HEAD "$runs")
t_git=${git_line%% *}
rows=$("$zarnu" diff --from HEAD~1 --to HEAD 2>/dev/null | grep -c '^| [^F-]' || true)

echo "zarnu diff:                         ${t_diff} s (${rows} rows)"
echo "top-offenders, one consumer:        ${t_top} s"
echo "git access alone:                   ${git_line}"
echo "diff / top-offenders:               $(ratio "$t_diff" "$t_top" 1) (two sides: near 2)"
echo "git share of diff:                  $(ratio "$t_git" "$t_diff" 100) %"
