#!/usr/bin/env bash
# The robot's MIDI log and audio output of a real session.   music.sh ROBOT GAME_DIR
# A session whose only fault is a message late by more than 2 ms is run once more: a loaded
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

session() {
  rm -rf save005 options05.dta midi.log out.wav
  "$robot" --midi-log midi.log --audio-out out.wav "$here/music.robot" > events.txt 2> robot.err || {
    cat robot.err >&2
    exit 1
  }
  grep -q '^sound SelectWAVE$' events.txt || { echo "FAIL: no SelectWAVE"; cat events.txt; exit 1; }
  grep -q '^sound PeelWAVE$' events.txt || { echo "FAIL: no PeelWAVE"; cat events.txt; exit 1; }
}

session
if ! python3 "$here/music.py" log TSY05.mid midi.log > check.txt; then
  cat check.txt
  grep -q 'not within 2 ms' check.txt || exit 1
  echo "once more"
  session
  python3 "$here/music.py" log TSY05.mid midi.log || { cp midi.log /tmp/tsy-music-midi.log; exit 1; }
else
  cat check.txt
fi
python3 "$here/music.py" audio out.wav

# The program's own TSY05.mid, when the build made one: its first seconds.
if [ -f "$game/TSY05.mid" ]; then
  cp "$game/TSY05.mid" TSY05.mid
  for attempt in 1 2; do
    rm -rf save005 options05.dta midi.log
    "$robot" --midi-log midi.log "$here/real.robot" > events.txt 2> robot.err || { cat robot.err >&2; exit 1; }
    if python3 "$here/music.py" prefix TSY05.mid midi.log > check.txt; then break; fi
    cat check.txt
    grep -q 'not within 2 ms' check.txt && [ $attempt -eq 1 ] || exit 1
  done
  cat check.txt
fi
