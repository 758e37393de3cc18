#!/usr/bin/env bash
# The two screenshots of the software catalogue, made by the robot in an empty folder:
# the opening screen, and the playing screen with one sticker stuck at its place.
#   screenshots.sh ROBOT GAME_DIR OUT_DIR
set -euo pipefail
robot=$1
game=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$game/data005" data005
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
mkdir -m 700 "$XDG_RUNTIME_DIR"
python3 "$here/../tests/e2e/records.py" options 0 > options05.dta
read -r w h < <(python3 "$here/../tests/e2e/pictures.py" size data005/s0202.dat)
x=$((90 + 428 + w / 2)) y=$((90 + 187 + h / 2))
cat > shots.robot <<SCRIPT
settle
screenshot opening.png
key enter
settle
click 245 41
settle
click 45 204
settle
move $x $y
settle
click $x $y
settle
move 700 740
settle
screenshot playing.png
key q
settle
key enter
settle
SCRIPT
"$robot" shots.robot > events.txt 2> robot.err || { cat robot.err >&2; exit 1; }
cp opening.png playing.png "$out/"
