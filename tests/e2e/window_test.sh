#!/usr/bin/env bash
# The real program in a real window: Xvfb with openbox, clicked with xdotool.
#   window_test.sh GAME_DIR      (run inside xvfb-run with a 1024x768x24 screen)
# Start in an empty folder, a second start, start button, a sheet, peel (with the help), stick,
# a close from the desktop with a sticker in hand.
set -euo pipefail
game=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pictures="$here/pictures.py"
work=$(mktemp -d)
trap 'kill $wm 2>/dev/null || true; [ -n "${pid:-}" ] && kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
ln -s "$game/data005" "$work/data005"
[ -f "$game/TSY05.mid" ] && cp "$game/TSY05.mid" "$work/"
cd "$work"
export SDL_AUDIODRIVER=dummy
# Named objects (the single-instance mutex) of this run only.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*" >&2; [ -f shot.png ] && cp shot.png "$game/window-test-failure.png"; exit 1; }
screen_shot=shot.png screen_data=. shot_name=window
. "$here/../support/screen.sh"

openbox >/dev/null 2>&1 & wm=$!
sleep 0.5
"$game/tessaly5" & pid=$!

win=""
for _ in $(seq 150); do
  win=$(xdotool search --name '^Tessaly 5$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 $pid 2>/dev/null || fail "the program ended at start"
  sleep 0.1
done
[ -n "$win" ] || fail "no window called Tessaly 5"

# Opening screen: the start button's picture at its place.
wait_for b0013.dat 0 0 124 50 450 538

# A second start ends at once with 0; the first keeps running.
set +e
timeout 10 "$game/tessaly5"; rc=$?
set -e
[ $rc -eq 0 ] || fail "second start ended with $rc"
kill -0 $pid 2>/dev/null || fail "the first instance is gone after the second start"

# Start: the frame, the first sheet current, its first sticker button.
click 512 563
wait_for b0004.dat 0 65 60 65 150 9
match m0006.dat 405 0 12 90 405 0
match m0003.dat 0 0 15 588 0 90
match b0004.dat 0 65 60 65 150 9
match b0101.dat 0 0 60 60 15 109

# Sheet 2, then its second sticker (index 29, placed on page 0 at 428, 187).
click 245 41
click 45 204
# First peel ever: the help over the page; Enter closes it.
wait_covered p0011.dat 300 200 100 100 390 290
xdotool key Return
settle 0.8
read -r w h < <(python3 "$pictures" size data005/s0202.dat)
tx=$((90 + 428 + w / 2)); ty=$((90 + 187 + h / 2))
xdotool mousemove $((tx - 30)) $((ty - 20)); settle 0.3
xdotool mousemove "$tx" "$ty"; settle 0.5
xdotool click 1
# Stuck: its button shows the used look, the sticker lies on its place.
wait_for b0202.dat 240 0 60 60 15 174
match s0202.dat 0 0 "$w" "$h" 518 277 key

# Another sticker into the hand, then the desktop closes the window (Alt+F4 through openbox):
# the ending screen, and the sticker in hand is not saved onto the page.
click 45 464
xdotool mousemove 700 600; settle 0.3
xdotool key alt+F4
wait_covered p0011.dat 300 200 100 100 390 290
xdotool key Return
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then fail "the program did not end after the ending screen"; fi
set +e; wait $pid; rc=$?; set -e
pid=""
[ $rc -eq 0 ] || fail "the program ended with $rc"

# The files: sticker 29 used, stuck on page 11 at its place; the help is not shown again.
[ "$(stat -c %s save005/page00.sav)" -eq 918 ] || fail "page00.sav size"
[ "$(od -An -tu4 -j138 -N4 save005/page00.sav | tr -d ' ')" = 1 ] || fail "sticker 29 not used in page00.sav"
[ "$(stat -c %s save005/page11.sav)" -eq 36 ] || fail "page11.sav size"
read -r n x y _ flip < <(od -An -w20 -td4 -j16 -N20 save005/page11.sav)
[ "$n $x $y $flip" = "29 428 187 0" ] || fail "page11.sav holds $n $x $y $flip"
[ "$(stat -c %s save005/page12.sav)" -eq 16 ] || fail "page12.sav size"
[ "$(od -An -tu4 -j16 -N4 options05.dta | tr -d ' ')" = 0 ] || fail "options05.dta still shows the help"
echo "window test passed"
