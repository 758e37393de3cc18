#!/usr/bin/env bash
# The demonstration program in a real window: Xvfb (1280 x 1024), a window manager (openbox) or none,
# clicked with xdotool and checked in screenshots of the X screen. Usage: window_test.sh DEMO CASE
set -uo pipefail
demo=$1
case_name=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Named objects in a folder of this run, gone with it.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
for tool in Xvfb xdotool xwd convert; do command -v $tool >/dev/null || fail "$tool is missing"; done

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
if [ "${case_name%bare}" = "$case_name" ]; then
  command -v openbox >/dev/null || fail "openbox is missing"
  openbox >"$work/wm.log" 2>&1 &
  pids+=($!)
  sleep 0.5
fi
export TSY_DEMO_INSTANCE="-window-$case_name-$$"
case $case_name in windowed | raise | early-box*) export TSY_DEMO_WINDOWED=1 ;; esac
[ "${case_name#early-box}" != "$case_name" ] && export TSY_DEMO_EARLY_BOX=1
"$demo" >"$work/demo.log" 2>&1 &
demo_pid=$!
pids+=($demo_pid)

shot() { xwd -root -silent | convert xwd:- "$work/shot.png"; }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
# Waits until screen point X Y of the X display shows COLOUR.
expect() {
  local x=$1 y=$2 want=$3 got=""
  for _ in $(seq 50); do
    shot
    got=$(pixel "$x" "$y")
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "pixel $x,$y is $got, expected $want"
}
blue="srgb(32,64,128)"
red="srgb(255,0,0)"
green="srgb(0,192,0)"
black="srgb(0,0,0)"
white="srgb(255,255,255)"

window=$(xdotool search --sync --onlyvisible --pid $demo_pid | head -1)
[ -n "$window" ] || fail "no window"
geometry() {
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/{print "wx="$4} /Absolute upper-left Y/{print "wy="$4} /  Width:/{print "ww="$2} /  Height:/{print "wh="$2} /Map State:/{print "map="$3}')"
}

case $case_name in
  fullscreen | bare)
    # 1024 x 768 scaled by 1.25 to 1280 x 960, black bars of 32 above and below.
    expect 640 512 "$blue"
    expect 640 10 "$black"
    expect 640 1010 "$black"
    expect 200 180 "$green"
    xdotool mousemove 640 512 click 1
    expect 640 512 "$red"
    # In the bar above: clamped to the screen's top-left corner.
    xdotool mousemove 0 0 click 1
    expect 2 34 "$red"
    xdotool mousemove 1279 1023 click 1
    expect 1277 988 "$red"
    expect 1277 1000 "$black"
    ;;
  early-box | early-box-bare)
    # The box comes before the program's window: the real window is the box alone, centred, no frame.
    geometry
    [ "$ww" -lt 600 ] && [ "$wh" -lt 300 ] || fail "the box's window is ${ww}x${wh}"
    dx=$((1280 - wx * 2 - ww)) dy=$((1024 - wy * 2 - wh))
    ((dx * dx <= 1 && dy * dy <= 1)) || fail "the box's window is at $wx,$wy"
    expect $((wx + 1)) $((wy + 1)) "srgb(0,0,128)"
    expect $((wx + ww / 2)) $((wy + wh - 4)) "srgb(212,208,200)"
    xdotool key Return
    # Then the program's window: the whole screen (the desktop may size and move it in separate steps).
    got=""
    for _ in $(seq 50); do
      geometry
      if [ "$ww" = 1024 ] && [ "$wh" = 768 ]; then
        shot
        got=$(pixel $((wx + 500)) $((wy + 500)))
        [ "$got" = "$blue" ] && break
      fi
      sleep 0.1
    done
    [ "$ww" = 1024 ] && [ "$wh" = 768 ] || fail "the program's window is ${ww}x${wh}"
    [ "$got" = "$blue" ] || fail "the program's window at $wx,$wy shows $got"
    ;;
  raise)
    # Minimised by the desktop, then a second start: the first comes back, raised and active.
    geometry
    expect $((wx + 500)) $((wy + 500)) "$blue"
    xdotool windowminimize --sync "$window"
    sleep 0.5
    "$demo" >"$work/second.log" 2>&1 || fail "the second start ended with $?"
    for _ in $(seq 50); do
      geometry
      [ "$map" = IsViewable ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
      sleep 0.1
    done
    [ "$map" = IsViewable ] || fail "the first window stays minimised"
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] || fail "the first window is not active"
    # Where it comes back is the window manager's choice (after its animation); it shows its picture again.
    sleep 0.6
    geometry
    expect $((wx + 20)) $((wy + 20)) "$blue"
    ;;
  windowed)
    geometry
    [ "$ww" = 1024 ] && [ "$wh" = 768 ] || fail "window is ${ww}x${wh}"
    expect $((wx + 500)) $((wy + 500)) "$blue"
    xdotool mousemove $((wx + 600)) $((wy + 400)) click 1
    expect $((wx + 600)) $((wy + 400)) "$red"
    # The owner-drawn button opens the dialog; Return closes it.
    xdotool mousemove $((wx + 150)) $((wy + 120)) click 1
    expect $((wx + 512)) $((wy + 384)) "$white"
    xdotool key Return
    expect $((wx + 512)) $((wy + 384)) "$blue"
    ;;
  *)
    fail "unknown case"
    ;;
esac

# Closing from the desktop sends WM_CLOSE; without a window manager the program's own key does it.
if [ "${case_name%bare}" != "$case_name" ]; then xdotool key q; else xdotool key alt+F4; fi
for _ in $(seq 50); do kill -0 $demo_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $demo_pid 2>/dev/null && fail "the program did not end"
wait $demo_pid
rc=$?
[ $rc = 0 ] || fail "exit $rc: $(cat "$work/demo.log")"
echo "ok $case_name"
