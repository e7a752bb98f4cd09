#!/usr/bin/env bash
# What the window game spends of the processor where a player spends time: the
# main menu, level1 played, and level1 paused. Runs the optimised game in its
# window (960 x 640) on a virtual X display with a throw-away documents folder
# and no sound device, steers it there with the mouse and keys, and reads the
# process's processor time (every thread, the rasteriser's included) over
# SECONDS of each (default 20). Prints cores: processor seconds per second.
#   bash tools/cpu.sh [--game PATH] [SECONDS]
# --game times another build of the game (for a side-by-side run).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=""
if [ "${1:-}" = --game ]; then
  game=${2:-}
  shift 2 || true
fi
seconds=${1:-20}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash tools/cpu.sh [--game PATH] [SECONDS]" >&2
  exit 2
fi
. "$top/tools/env.sh"
tolvane_install_packages xvfb xdotool
if [ -z "$game" ]; then
  bash "$top/tools/setup.sh"
  build=$top/build/release
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
  game=$build/tolvane
fi
[ -x "$game" ] || { echo "cpu: no game at '$game'" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-cpu.XXXXXX")
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds.
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
done
[ -n "${display:-}" ] || { echo "cpu: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

DISPLAY=$display SDL_AUDIODRIVER=dummy TOLVANE_DOCUMENTS=$work/documents "$game" >"$work/game.log" 2>&1 &
gpid=$!
win=""
for _ in $(seq 1 300); do
  win=$(DISPLAY=$display xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$gpid" 2>/dev/null || { echo "cpu: the game ended without a window:"; tail -5 "$work/game.log"; exit 1; }
  sleep 0.2
done
[ -n "$win" ] || { echo "cpu: no game window" >&2; exit 1; }

# A point of the 480 x 320 screen, in the 960 x 640 window.
click() { DISPLAY=$display xdotool mousemove --window "$win" $(($1 * 2)) $(($2 * 2)) click 1; }
# User and system time of every thread, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$gpid/stat"; }
hz=$(getconf CLK_TCK)
measure() {
  local name=$1 t0 c0 t1 c1
  kill -0 "$gpid" 2>/dev/null || { echo "cpu: the game ended before '$name':"; tail -5 "$work/game.log"; exit 1; }
  t0=$(date +%s.%N)
  c0=$(cpu_ticks)
  sleep "$seconds"
  c1=$(cpu_ticks)
  t1=$(date +%s.%N)
  awk -v n="$name" -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "cpu: %-8s %5.2f cores (%.1f s of processor in %.1f s)\n", n, c / hz / (t1 - t0), c / hz, t1 - t0 }'
}

sleep 5  # the launch pause and the menu's fade-in
measure menu
click 96 96    # New Game
sleep 2
click 240 144  # Cadet
sleep 10       # the level loads behind its loading screen
click 240 160  # the loading screen's tap
sleep 2
click 240 160  # ends the opening caption
sleep 2
measure level1
DISPLAY=$display xdotool key --window "$win" Escape
sleep 2
measure paused
grep -E '^(ERROR|LUA ERROR)' "$work/game.log" | head -5 || true
