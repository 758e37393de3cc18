#!/usr/bin/env bash
# Screenshots of every screen, made by the robot in an empty folder. The software catalogue takes two:
# the opening screen, and the playing screen with one sticker stuck at its place; the README shows
# them all (the card on how to stick, a sticker carried, clear all, about, print, page 12, goodbye).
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
# No print server: the print dialog offers "Save as PDF" only, the same on every machine.
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy CUPS_SERVER="$work/no-print-server"
mkdir -m 700 "$XDG_RUNTIME_DIR"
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
screenshot help.png
key enter
settle
move $x $y
settle
click $x $y
settle
move 700 740
settle
screenshot playing.png
click 45 594
settle
move 560 430
settle
screenshot carry.png
click 560 430 right
settle
key c
settle
screenshot clearall.png
key escape
settle
key i
settle
screenshot about.png
key enter
settle
key p
settle
screenshot print.png
key escape
settle
key pagedown
settle
screenshot page12.png
key q
settle
screenshot ending.png
key enter
settle
SCRIPT
"$robot" shots.robot > events.txt 2> robot.err || { cat robot.err >&2; exit 1; }
cp opening.png help.png playing.png carry.png clearall.png about.png print.png page12.png ending.png "$out/"
