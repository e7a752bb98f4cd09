#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a fixed number of
# inputs: tools/fuzz.sh TARGET [RUNS] [extra libFuzzer flags]; without arguments
# it lists the targets. A target's dictionary and committed seeds are used when
# present. Not part of the test suite.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tools/env.sh"
if [ $# -eq 0 ]; then
  echo "usage: tools/fuzz.sh TARGET [RUNS] [libFuzzer flags]; targets:"
  for f in "$top"/tests/fuzz/*.cpp; do echo "  $(basename "$f" .cpp)"; done
  exit 0
fi
target=$1
runs=${2:-1000000}
shift $(( $# >= 2 ? 2 : 1 ))
bash "$top/tools/setup.sh"
tolvane_install_packages clang libclang-rt-14-dev
build=$top/build/fuzz
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVANE_TESTS=OFF -DTOLVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "$target"
corpus=$build/corpus/$target
mkdir -p "$corpus"
seeds=$top/tests/fuzz/seeds/$target
dirs=("$corpus"); [ -d "$seeds" ] && dirs+=("$seeds")
# A target's dictionary (tests/fuzz/TARGET.dict) steers mutations toward its syntax.
dict=(); [ -f "$top/tests/fuzz/$target.dict" ] && dict=(-dict="$top/tests/fuzz/$target.dict")
"$build/tests/fuzz/$target" -runs="$runs" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" "$@" "${dirs[@]}"
