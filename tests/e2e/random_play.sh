#!/usr/bin/env bash
# Random play from a fixed seed: clicks, drags and sticks, keys, activation changes, then quitting
# through the ending screen. The program must end normally (a sanitized robot's leak check runs
# then) and the book on disk must agree with itself.
#   random_play.sh ROBOT GAME_DIR SEED STEPS
set -euo pipefail
robot=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
game=$(cd "$2" && pwd)
seed=$3
steps=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$game/data005" data005
mkdir save005
mkdir -m 700 .run
python3 "$here/records.py" options 0 > options05.dta
python3 "$here/book.py" script "$seed" "$steps" data005 > play.robot
status=0
HOME="$work" XDG_RUNTIME_DIR="$work/.run" "$robot" --settle-limit $((60 + steps / 10)) play.robot \
  > events.txt 2> robot.err || status=$?
if [ $status -ne 0 ] || [ "$(tail -n 1 events.txt)" != "exit 0" ]; then
  tail -n 40 robot.err >&2
  echo "FAIL (random play, seed $seed): the robot ended with $status, last event: $(tail -n 1 events.txt)" >&2
  exit 1
fi
book=$(python3 "$here/book.py" check "$work") || exit 1
echo "random play, seed $seed, $steps steps: $(grep -c StickWAVE events.txt) sticks," \
  "$(grep -c ClearWAVE events.txt) clears; on the pages at the end: ${book:-none}"
