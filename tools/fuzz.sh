#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a fixed number of
# inputs: tools/fuzz.sh TARGET [RUNS] [extra libFuzzer flags]; without arguments
# it lists the targets. A target's dictionary and committed seeds are used when
# present. For long runs: the test suite runs each target briefly, without
# libFuzzer (tests/fuzz/ShortRun.cpp).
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
# Inputs as large as the real files: maps reach 600 KB, the textures, banks
# and archives more; the small text and save files far less.
case $target in
  # The same figures as the test run (tests/fuzz/CMakeLists.txt).
  map_reader|model_loaders|pvr_texture|sound_bank|FsArchiveFuzz|font_reader|xan_reader) max_len=1048576 ;;
  *) max_len=65536 ;;
esac
# Those targets start at their real sizes: libFuzzer's length control grows
# inputs so slowly that they stayed under 10 KB for a whole run. Every file
# of the target's kind that the content build makes is a seed (made here,
# never kept in the repository), and the length control is off.
extra=()
real_kinds=()
case $target in
  map_reader) real_kinds=(map) ;;
  xan_reader) real_kinds=(xan) ;;
  model_loaders) real_kinds=(mdl anm) ;;
  pvr_texture) real_kinds=(pvr) ;;
  sound_bank) real_kinds=(fsb) ;;
  FsArchiveFuzz) real_kinds=(pkz) ;;
  font_reader) real_kinds=(tvfnt) ;;
esac
if [ ${#real_kinds[@]} -gt 0 ]; then
  cmake --build "$build" -j "$(nproc)" --target tolvane_data
  real=$build/real-seeds/$target
  rm -rf "$real"
  mkdir -p "$real"
  for kind in "${real_kinds[@]}"; do
    for f in "$build"/content-stage/*."$kind" "$build"/data/*."$kind"; do
      [ -f "$f" ] && cp "$f" "$real/"
    done
  done
  dirs+=("$real")
  extra+=(-len_control=0)
fi
# The string table's reader starts from the game's own table too.
[ "$target" = string_table ] && dirs+=("$top/content/strings")
# An input that fails (crash, leak, timeout or sanitizer report) is kept here.
crashes=$build/crashes/$target
mkdir -p "$crashes"
# The target's scratch files live in a folder of this run, gone when it ends;
# in memory where it can be, as the save targets wait for the disk at every write.
tmp=${TMPDIR:-/tmp}; [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && tmp=/dev/shm
scratch=$(mktemp -d "$tmp/tolvane-fuzz-$target.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
TMPDIR=$scratch UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$build/tests/fuzz/$target" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
  -artifact_prefix="$crashes/" "${dict[@]}" "${extra[@]}" "$@" "${dirs[@]}" || status=$?
[ $status -eq 0 ] || echo "fuzz: $target failed; its input is in $crashes" >&2
exit $status
