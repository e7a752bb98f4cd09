#!/usr/bin/env bash
# What the window game spends of the processor where a player spends time: the
# main menu at rest, level1 played with fire held, and level1 paused. Runs the
# optimised game in a window of the size asked (default 960 x 640) on a
# virtual X display with a throw-away documents folder and no sound device,
# steers it with the mouse and keys, and over SECONDS of each (default 20)
# reads the processor time of the game (every thread, the rasteriser's
# included) and of the display server, and counts the frames the window
# shows. Prints cores (processor seconds per second) and frames per second.
# Before that it prints the time from the game's start to the main menu at
# rest, on the real clock: the last frame before the game stops drawing, and
# a second less, when its picture became still (a still picture is drawn
# for a second before the game stops, then once a second).
#   bash tools/cpu.sh [--game PATH] [--size WxH] [--start-only] [SECONDS]
# --game times another build of the game (for a side-by-side run);
# --start-only measures the start to the menu and ends there.
# It waits for what it measures rather than for fixed times: for the menu to
# stop drawing, and for the game's trace lines (it runs with TOLVANE_DEBUG=1)
# that say a level has started.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=""
width=960
height=640
start_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=${2:-}; shift 2 || true ;;
    --size) size=${2:-}; shift 2 || true
      if ! [[ "$size" =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]]; then
        echo "cpu: --size takes WIDTHxHEIGHT, such as 1920x1080" >&2; exit 2
      fi
      width=${BASH_REMATCH[1]}; height=${BASH_REMATCH[2]} ;;
    --start-only) start_only=1; shift ;;
    *) break ;;
  esac
done
seconds=${1:-20}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash tools/cpu.sh [--game PATH] [--size WxH] [--start-only] [SECONDS]" >&2
  exit 2
fi
. "$top/tools/env.sh"
tolvane_install_packages xvfb xdotool libxdamage-dev gcc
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
fpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
  [ -n "$fpid" ] && kill "$fpid" 2>/dev/null && wait "$fpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Reports the time of every frame the window shows.
cc -O1 -o "$work/frames" "$top/tools/frames.c" -lXdamage -lX11

# A display number nobody holds, a screen that takes the window whole.
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
done
[ -n "${display:-}" ] || { echo "cpu: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 "$((width > 1920 ? width : 1920))x$((height > 1200 ? height : 1200))x24" \
  -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

now() { date +%s.%N; }
started=$(now)
DISPLAY=$display SDL_AUDIODRIVER=dummy TOLVANE_DEBUG=1 TOLVANE_DOCUMENTS=$work/documents "$game" \
  >"$work/game.log" 2>&1 &
gpid=$!
win=""
for _ in $(seq 1 3000); do
  win=$(DISPLAY=$display xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$gpid" 2>/dev/null || { echo "cpu: the game ended without a window:"; tail -5 "$work/game.log"; exit 1; }
  sleep 0.02
done
[ -n "$win" ] || { echo "cpu: no game window" >&2; exit 1; }
DISPLAY=$display "$work/frames" "$win" >"$work/frames.log" &
fpid=$!
DISPLAY=$display xdotool windowmove "$win" 0 0 windowsize "$win" "$width" "$height"

alive() {
  kill -0 "$gpid" 2>/dev/null || { echo "cpu: the game ended $1:"; tail -5 "$work/game.log"; exit 1; }
}
# The time of the last frame once the game has stopped drawing: at least five
# frames shown since FROM and none for 0.8 s. Gives up after LIMIT seconds.
wait_rest() {
  local from=$1 limit=$2 deadline last count t
  deadline=$(awk -v t="$(now)" -v l="$limit" 'BEGIN { printf "%.3f", t + l }')
  while :; do
    alive "before coming to rest"
    t=$(now)
    read -r count last < <(awk -v f="$from" '$1 >= f { n++; l = $1 } END { printf "%d %s\n", n, (n ? l : 0) }' \
      "$work/frames.log")
    if [ "$count" -ge 5 ] && awk -v t="$t" -v l="$last" 'BEGIN { exit !(t - l >= 0.8) }'; then
      echo "$last"
      return 0
    fi
    if awk -v t="$t" -v d="$deadline" 'BEGIN { exit !(t > d) }'; then
      echo "cpu: the game did not come to rest within $limit s" >&2
      exit 1
    fi
    sleep 0.05
  done
}
# Waits until the game's output has COUNT lines holding TEXT.
wait_line() {
  local text=$1 count=$2 limit=$3 i
  for i in $(seq 1 $((limit * 20))); do
    [ "$(grep -c -F -- "$text" "$work/game.log" || true)" -ge "$count" ] && return 0
    alive "waiting for '$text'"
    sleep 0.05
  done
  echo "cpu: no '$text' within $limit s" >&2
  exit 1
}

rest=$(wait_rest "$started" 300)
awk -v s="$started" -v r="$rest" -v w="$width" -v h="$height" \
  'BEGIN { printf "cpu: start to menu at rest %.2f s, its picture still from %.2f s (%d x %d)\n", r - s, r - s - 1, w, h }'
[ $start_only -eq 1 ] && exit 0

# A point of the 480 x 320 screen, in the window: the picture is scaled to fit
# and centred.
click() {
  DISPLAY=$display xdotool mousemove --window "$win" $(awk -v x="$1" -v y="$2" -v w="$width" -v h="$height" \
    'BEGIN { s = w / 480; if (h / 320 < s) s = h / 320; printf "%d %d", w / 2 + (x - 240) * s, h / 2 + (y - 160) * s }') \
    click 1
}
# User and system time of every thread of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
measure() {
  local name=$1 t0 c0 x0 t1 c1 x1 f0 f1
  alive "before '$name'"
  t0=$(now); c0=$(cpu_ticks "$gpid"); x0=$(cpu_ticks "$xpid")
  sleep "$seconds"
  c1=$(cpu_ticks "$gpid"); x1=$(cpu_ticks "$xpid"); t1=$(now)
  f0=$(awk -v a="$t0" -v b="$t1" '$1 >= a && $1 < b { n++ } END { print n + 0 }' "$work/frames.log")
  awk -v n="$name" -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v f="$f0" \
    'BEGIN { d = t1 - t0; printf "cpu: %-8s %5.2f cores, display server %4.2f cores, %4.1f frames/s (%.1f s)\n",
             n, c / hz / d, x / hz / d, f / d, d }'
}

measure menu
click 96 96    # New Game
wait_rest "$(now)" 60 >/dev/null
click 240 144  # Cadet
# The level's script is read as the load begins; the loading screen's tap
# then starts the level, which the trace says as the level script's start.
wait_line "Loading 'LevelMain'" 2 300
starts=$(grep -c -F "Player damage multiplier" "$work/game.log" || true)
for _ in $(seq 1 1200); do
  [ "$(grep -c -F "Player damage multiplier" "$work/game.log" || true)" -gt "$starts" ] && break
  alive "on the loading screen"
  click 240 160  # the loading screen's tap (taken once the level has loaded)
  sleep 0.25
done
wait_line "Player damage multiplier" $((starts + 1)) 1
sleep 1
click 240 160  # ends the opening caption
sleep 2
DISPLAY=$display xdotool keydown --window "$win" Control_L  # fire, held
sleep 1
measure level1
DISPLAY=$display xdotool keyup --window "$win" Control_L
DISPLAY=$display xdotool key --window "$win" Escape
wait_rest "$(now)" 60 >/dev/null
measure paused
grep -E '^(ERROR|LUA ERROR)' "$work/game.log" | head -5 || true
