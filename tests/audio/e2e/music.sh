#!/usr/bin/env bash
# The robot's MIDI log and audio output of a real session.   music.sh ROBOT GAME_DIR
# Messages are checked in the timer periods they were sent in, not by the wall clock: a loaded
# machine can hold up any thread now and then.
set -euo pipefail
robot=$1
game=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$game/data005" data005
python3 "$here/music.py" song TSY05.mid
export XDG_RUNTIME_DIR="$work/.run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$robot" --midi-log midi.log --audio-out out.wav "$here/music.robot" > events.txt 2> robot.err || {
  cat robot.err >&2
  exit 1
}
grep -q '^sound SelectWAVE$' events.txt || { echo "FAIL: no SelectWAVE"; cat events.txt; exit 1; }
grep -q '^sound PeelWAVE$' events.txt || { echo "FAIL: no PeelWAVE"; cat events.txt; exit 1; }
python3 "$here/music.py" log TSY05.mid midi.log || { cp midi.log /tmp/tsy-music-midi.log; exit 1; }
python3 "$here/music.py" audio out.wav

# The program's own TSY05.mid, when the build made one: its first seconds.
if [ -f "$game/TSY05.mid" ]; then
  cp "$game/TSY05.mid" TSY05.mid
  rm -rf save005 options05.dta midi.log
  "$robot" --midi-log midi.log "$here/real.robot" > events.txt 2> robot.err || { cat robot.err >&2; exit 1; }
  python3 "$here/music.py" prefix TSY05.mid midi.log > check.txt || { cat check.txt; exit 1; }
  cat check.txt
fi
