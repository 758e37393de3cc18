#!/usr/bin/env bash
# The window surface and the renderer show the same pixels: the opening screen and a sticker
# carried over the page, scaled to a 1280 x 1024 display (not a whole-number scale), bare X.
#   present_paths.sh GAME_DIR      (run inside xvfb-run with a 1280x1024x24 screen)
set -euo pipefail
game=$(cd "$1" && pwd)
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
ln -s "$game/data005" "$work/data005"
cd "$work"
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The options file: the help was seen.
printf '\x08\x00\x00\x00TSYGOPTN\x00\x05\x00\x00\x00\x00\x00\x00' > options05.dta

# Shots once the screen shows a picture (not the black of a window still starting) that stopped changing.
still() {
  local previous="" now
  for _ in $(seq 40); do
    import -window root "$1"
    now=$(md5sum < "$1")
    [ "$now" = "$previous" ] && [ "$(convert "$1" -format %k info:)" -gt 1 ] && return 0
    previous=$now
    sleep 0.3
  done
  echo "FAIL: the screen keeps changing" >&2
  exit 1
}

for path in surface renderer; do
  if [ $path = renderer ]; then export TSY_SDL_PRESENT=renderer; fi
  TSY_TRACE=sdl "$game/tessaly5" 2> trace-$path.txt & pid=$!
  sleep 1
  still open-$path.png
  xdotool mousemove 640 736 click 1   # start
  sleep 1
  still page-$path.png
  xdotool mousemove 56 206 click 1    # the first sticker, peeled
  sleep 0.3
  xdotool mousemove 600 500
  sleep 0.3
  xdotool mousemove 611 507
  still carry-$path.png
  kill -9 $pid
  wait $pid 2>/dev/null || true
  pid=""
done
grep -q "presenting through the window surface" trace-surface.txt || { echo "FAIL: no window surface"; cat trace-surface.txt; exit 1; }
grep -q "presenting through a renderer" trace-renderer.txt || { echo "FAIL: no renderer"; exit 1; }
for shot in open page carry; do
  diff=$(compare -metric AE $shot-surface.png $shot-renderer.png null: 2>&1 || true)
  [ "$diff" = 0 ] || { echo "FAIL: $shot differs in $diff pixels"; exit 1; }
done
echo "ok: the same pixels on both paths"
