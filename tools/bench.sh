#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs the ones named,
# or all of them; with --build-only first, only builds them. Not part of the
# test suite.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tools/env.sh"
bash "$top/tools/setup.sh"
tolvane_install_packages libeigen3-dev
build=$top/build/bench
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF -DTOLVANE_BENCHMARKS=ON >/dev/null
build_only=0
if [ "${1:-}" = --build-only ]; then build_only=1; shift; fi
cmake --build "$build" -j "$(nproc)"
[ $build_only -eq 1 ] && exit 0
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$top"/tests/bench/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
for n in "${names[@]}"; do
  [ -x "$build/tests/bench/$n" ] || { echo "bench: $n not built"; continue; }
  "$build/tests/bench/$n"
done
