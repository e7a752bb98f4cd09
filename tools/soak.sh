#!/usr/bin/env bash
# Plays the game headless with random input (taps and drags anywhere, tilt,
# shakes, focus loss and return, memory warnings) for SECONDS of real time,
# printing the resident size every 30 s, so a long run can be watched for
# growth and crashes, and at the end the growth after the first five minutes
# (the warm-up: every kind of level and menu has been seen). The optimised
# build, a throw-away documents folder and no sound device; the game's own
# output goes to soak.log in that folder.
#   bash tools/soak.sh SECONDS [SEED]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-}
seed=${2:-1}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || ! [[ "$seed" =~ ^[0-9]+$ ]]; then
  echo "usage: bash tools/soak.sh SECONDS [SEED]" >&2
  exit 2
fi
. "$top/tools/env.sh"
bash "$top/tools/setup.sh"
build=$top/build/release
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

docs=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-soak.XXXXXX")
log=$docs/soak.log
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || true; }

TOLVANE_HEADLESS=1 TOLVANE_HEADLESS_RANDOM=$seed TOLVANE_HEADLESS_SECONDS=$seconds \
  TOLVANE_DOCUMENTS=$docs/documents SDL_AUDIODRIVER=dummy "$build/tolvane" >"$log" 2>&1 &
pid=$!
echo "soak: ${seconds} s, seed $seed, pid $pid, log $log"
start=$(date +%s)
next=$start
while kill -0 "$pid" 2>/dev/null; do
  now=$(date +%s)
  if [ "$now" -ge "$next" ]; then
    mb=$(rss_mb "$pid")
    if [ -n "$mb" ]; then
      printf 'soak: %6d s  resident %s MB\n' "$((now - start))" "$mb"
      echo "$((now - start)) $mb" >>"$docs/resident.txt"
    fi
    next=$((next + 30))
  fi
  sleep 1
done
status=0
wait "$pid" || status=$?
if [ $status -ne 0 ]; then
  echo "soak: FAILED after $(($(date +%s) - start)) s: exit status $status; the log's end:"
  tail -n 40 "$log"
  exit 1
fi
echo "soak: done after $(($(date +%s) - start)) s, no crash"
[ -f "$docs/resident.txt" ] && awk '$1 >= 300 {
    if (!n++) { first = $2; firstAt = $1; low = high = $2 }
    if ($2 < low) low = $2
    if ($2 > high) high = $2
    last = $2; lastAt = $1
  }
  END { if (n) printf "soak: after the warm-up: %.1f MB at %d s, %.1f MB at %d s (%+.1f MB), between %.1f and %.1f MB\n",
                      first, firstAt, last, lastAt, last - first, low, high }' "$docs/resident.txt"
