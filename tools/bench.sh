#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs the ones named,
# or all of them. Not part of the test suite.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tools/env.sh"
bash "$top/tools/setup.sh"
if ! dpkg-query -W -f='${Status}' libeigen3-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends libeigen3-dev >/dev/null
fi
build=$top/build/bench
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF -DTOLVANE_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$top"/tests/bench/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
for n in "${names[@]}"; do
  [ -x "$build/tests/bench/$n" ] || { echo "bench: $n not built"; continue; }
  "$build/tests/bench/$n"
done
