#!/bin/sh
# Runs fuzz_frontends (bench/fuzz_frontends.cpp) over a range of seeds, one
# process per seed so that a hang costs only the rest of that seed's rounds.
#   bench/fuzz_frontends.sh BUILD_DIR OUT_DIR FIRST_SEED LAST_SEED ROUNDS [SEED_FILES...]
# BUILD_DIR is a tree configured with -DZARNU_SANITIZE=ON -DZARNU_BUILD_BENCH=ON.
set -u
build=$1 out=$2 first=$3 last=$4 rounds=$5
shift 5
cmake --build "$build" --target fuzz_frontends >/dev/null || exit 1
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
seed=$first
while [ "$seed" -le "$last" ]; do
  "$build/bench/fuzz_frontends" --iterations "$rounds" --seed "$seed" --out "$out/seed-$seed" \
    "$here"/tests/fixtures/python/* "$here"/tests/fixtures/powershell/* "$here"/tests/fixtures/rust/* \
    "$here"/tests/fixtures/typescript/* "$here"/tests/fixtures/tsx/* "$here"/tests/fixtures/javascript/* \
    "$here"/tests/fixtures/jsx/* "$here"/tests/fixtures/php/* "$here"/tests/fixtures/sql/* "$here"/tests/fixtures/ruby/* "$here"/tests/fixtures/kotlin/* "$@" >"$out/seed-$seed.log" 2>&1
  echo "seed $seed: exit $? $(grep -c '^FAIL' "$out/seed-$seed.log") failing"
  seed=$((seed + 1))
done
