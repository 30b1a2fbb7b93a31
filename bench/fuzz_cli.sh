#!/bin/bash
# Fuzzes the zarnu executable and the shared JSON/glob pieces under
# AddressSanitizer + UBSan. Not run by CI.
#   bench/fuzz_cli.sh [ITERATIONS] [SEED]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz-cli-san
iters=${1:-2000}
seed=${2:-1}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARNU_SANITIZE=ON >/dev/null
cmake --build "$build" -j 3 --target zarnu zarnu_core zarnu_engine
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
g++ -std=c++20 -O1 -g $san -I"$root/src" "$root/bench/fuzz_cli_inprocess.cpp" \
    "$build/src/engine/libzarnu_engine.a" "$build/src/core/libzarnu_core.a" -lfmt -o "$build/fuzz_cli_inprocess"
"$build/fuzz_cli_inprocess" "$iters" "$seed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'def f(x):\n    if x:\n        return 1\n    return 2\n' >"$work/a.py"
printf 'int main(){if(1){return 0;}return 1;}\n' >"$work/b.c"
python3 "$root/bench/fuzz_cli.py" "$build/src/cli/zarnu" "$work" "$iters" "$seed"
