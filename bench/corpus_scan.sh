#!/usr/bin/env bash
# Analyses every C header under /usr/include and every Go file of a Go source
# tree with the C and Go front-ends, looking for crashes and hangs. Not part
# of CI. The Go tree comes from Debian's golang-1.19-src package
# (apt-get install golang-1.19-src); pass another tree as $1 if you like.
#
#   bench/corpus_scan.sh [GO_TREE]
set -uo pipefail
cd "$(dirname "$0")/.."
go_tree=${1:-/usr/share/go-1.19/src}
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tree_sitter_corpus >/dev/null || exit 1
tool="$build/bench/tree_sitter_corpus"

status=0
for root in /usr/include "$go_tree"; do
  [ -d "$root" ] || { echo "skip: $root is missing"; continue; }
  log=$(mktemp)
  # A whole tree gets 20 minutes; a single slow file is reported on its own.
  timeout 1200 "$tool" scan --slow-ms 2000 "$root" >"$log" 2>&1
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "FAILED on $root (exit $rc) while analysing: $(grep '^file ' "$log" | tail -1 | cut -c6-)"
    status=1
  fi
  grep -E '^(slow|summary) ' "$log"
  rm -f "$log"
done
exit $status
