#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a fixed number of
# inputs: tools/fuzz.sh TARGET [RUNS] [extra libFuzzer flags]. Not part of the test suite.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tools/env.sh"
target=${1:?usage: tools/fuzz.sh TARGET [RUNS]}
runs=${2:-1000000}
shift $(( $# >= 2 ? 2 : 1 ))
bash "$top/tools/setup.sh"
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
build=$top/build/fuzz
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVANE_TESTS=OFF -DTOLVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "$target"
corpus=$build/corpus/$target
mkdir -p "$corpus"
seeds=$top/tests/fuzz/seeds/$target
dirs=("$corpus"); [ -d "$seeds" ] && dirs+=("$seeds")
"$build/tests/fuzz/$target" -runs="$runs" -timeout=10 -rss_limit_mb=2048 "$@" "${dirs[@]}"
