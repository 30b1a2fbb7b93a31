#!/usr/bin/env bash
# Time of the documentation section of `zarnu diff`.
#
# 1. The section alone for 1,000 and 10,000 generated files (baseline and
#    current record each, with callouts): the time should grow about tenfold.
# 2. `zarnu diff` on a scratch repository whose second commit edits N
#    Markdown files (default 500, taken from /usr/share/doc, generated when
#    there are too few), against two Markdown analyses of each edited file
#    and the git reads alone (diff_git_access): the section itself should add
#    little beyond those and the process start.
#
# Usage: bench/doc_section.sh [N]
#   RUNS=n   runs per measurement; the fastest counts (default 3)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-3}"
count="${1:-500}"
build="$here/build/bench"

build_log="$(mktemp)"
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_TESTS=OFF \
        -DZARNU_BUILD_BENCH=ON &&
    cmake --build "$build" -j 3 --target zarnu doc_section diff_git_access; } >"$build_log" 2>&1; then
    tail -n 30 "$build_log" >&2
    exit 1
fi
rm -f "$build_log"
zarnu="$build/src/cli/zarnu"
tool="$build/bench/doc_section"
git_access="$build/bench/diff_git_access"

best_ms() { sed -n 's/.*best \([0-9.]*\) ms.*/\1/p'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.1f", b / a; else print "-" }'; }

small=$("$tool" render 1000 "$runs")
large=$("$tool" render 10000 "$runs")
echo "$small"
echo "$large"
echo "10,000 / 1,000 files:               $(ratio "$(echo "$small" | best_ms)" "$(echo "$large" | best_ms)") (linear: near 10)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
repo="$scratch/repo"
mkdir -p "$repo/docs"
export GIT_CONFIG_NOSYSTEM=1 HOME="$scratch" GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.invalid \
    GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.invalid GITHUB_ACTIONS=

mapfile -t sources < <(find /usr/share/doc -type f -name '*.md' -size +1k -size -200k 2>/dev/null | sort | head -n "$count")
for ((i = 0; i < count; ++i)); do
    target="$repo/docs/doc$i.md"
    if ((i < ${#sources[@]})); then
        cp "${sources[$i]}" "$target"
    else
        {
            printf '# Document %d\n\n' "$i"
            for ((s = 0; s < 8; ++s)); do
                printf '## Part %d\n\nSee [the guide](guide%d.md) and `config.yaml` for the settings of part %d.\n' "$s" "$s" "$s"
                printf 'The service reads its input, checks it and writes the result to the store.\n\n'
                printf '```sh\nmake test\n```\n\n'
            done
        } >"$target"
    fi
done
git -C "$repo" init -q -b main
git -C "$repo" add -A
git -C "$repo" commit -q -m base
for ((i = 0; i < count; ++i)); do
    printf '\n## Changes\n\nSee [the notes](notes%d.md) for what changed.\n' "$i" >>"$repo/docs/doc$i.md"
done
git -C "$repo" commit -q -a -m edit
echo "repository: $count Markdown files (${#sources[@]} from /usr/share/doc), all edited"

cd "$repo"
best=""
for ((r = 0; r < runs; ++r)); do
    start=$(date +%s%N)
    "$zarnu" diff --from HEAD~1 --to HEAD >/dev/null 2>&1 || true
    took=$(($(date +%s%N) - start))
    if [[ -z "$best" ]] || ((took < best)); then best=$took; fi
done
t_diff=$(awk -v ns="$best" 'BEGIN { printf "%.2f", ns / 1e6 }')
analyze=$("$tool" analyze "$runs" docs/*.md)
t_analyze=$(echo "$analyze" | best_ms)
t_start=$( { time -p "$zarnu" --version >/dev/null; } 2>&1 | awk '/^real/ { printf "%.0f", $2 * 1000 }')
echo "zarnu diff:                         best ${t_diff} ms"
echo "$analyze"
echo "git access alone:                   $("$git_access" HEAD~1 HEAD "$runs")"
echo "process start (zarnu --version):    ${t_start} ms"
echo "diff / two analyses per file:       $(ratio "$t_analyze" "$t_diff")"
