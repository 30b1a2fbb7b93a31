#!/usr/bin/env bash
# What the second parse of C files with syntax errors (macro idioms blanked)
# costs and gains over each corpus: files with syntax errors before and
# after it, functions left without a name although their text names one,
# and non-blank lines the kept copies blank other than directive lines and
# lone macro names or calls (lines only C++ sees are counted apart).
# Default corpora: the C sources of sqlite3, redis, lua5.4 and zlib under
# /work/corpora/c (apt-get source; quilt's .pc copies left out), those of
# nginx and curl there, each apart, and the C headers under /usr/include
# outside the C++ trees.
#
#   bench/c_macro_retry.sh [PATH...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON -DZARNU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tree_sitter_corpus >/dev/null
tool="$build/bench/tree_sitter_corpus"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
run() {
  echo "== $1"
  "$tool" retry "@$list" | grep -v '^unnamed\|^refused\|^blanked' || true
}
if [ $# -gt 0 ]; then
  for p in "$@"; do find "$p" -type f \( -name '*.c' -o -name '*.h' \) -not -path '*/.pc/*'; done | LC_ALL=C sort >"$list"
  run "$*"
  exit 0
fi
for c in /work/corpora/c/sqlite3-* /work/corpora/c/redis-* /work/corpora/c/lua5.4-* /work/corpora/c/zlib-*; do
  [ -d "$c" ] && find "$c" -type f \( -name '*.c' -o -name '*.h' \) -not -path '*/.pc/*'
done | LC_ALL=C sort >"$list"
run "sqlite3, redis, lua5.4, zlib"
# The large web server and the HTTP client library, each on its own: the
# share of their files still reported after the retry.
for c in /work/corpora/c/nginx-* /work/corpora/c/curl-*; do
  [ -d "$c" ] || continue
  find "$c" -type f \( -name '*.c' -o -name '*.h' \) -not -path '*/.pc/*' | LC_ALL=C sort >"$list"
  run "$(basename "$c")"
done
# C headers: the C++ trees and files with C++ declarations left out (also
# classes with an export macro, ICU's namespace macro and extern "C++").
find /usr/include -name '*.h' -type f -not -path '*/c++/*' \
  -not -regex '/usr/include/\(antlr4-runtime\|benchmark\|clang\|fmt\|gmock\|gtest\|llvm-14\|nlohmann\|wabt\)/.*' -print0 |
  xargs -0 grep -L -E '^\s*(namespace\s+\w+|template\s*<|class\s+(\w+\s+)?\w+(\s*(:|\{)|\s*$)|using namespace|U_NAMESPACE_BEGIN|extern\s+"C\+\+")' |
  LC_ALL=C sort >"$list"
run "C headers under /usr/include"
grep -v '^/usr/include/node/' "$list" >"$list.n" || true
mv "$list.n" "$list"
run "C headers under /usr/include without node's per-architecture copies"
