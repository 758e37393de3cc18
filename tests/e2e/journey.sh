#!/usr/bin/env bash
# One journey through the real program on the headless backend.
#   journey.sh NAME ROBOT GAME_DIR
# In a fresh folder (data005 linked from GAME_DIR): NAME.setup (bash, optional) prepares it,
# tessaly5-robot runs NAME.robot there, its events must equal NAME.events, then NAME.check
# (bash, optional) checks the files and the screenshots. ${VAR} in the script and the events
# is replaced by the variables the setup exports (and WORK, the folder).
set -euo pipefail
name=$1
robot=$2
game=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export WORK
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
ln -s "$game/data005" data005
[ -f "$game/TSY05.mid" ] && cp "$game/TSY05.mid" .
export XDG_RUNTIME_DIR="$WORK/.run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "FAIL ($name): $*" >&2
  if [ -n "${SHOTS:-}" ]; then cp -f ./*.png "$SHOTS/" 2>/dev/null || true; fi
  exit 1
}
expand() { python3 -c 'import os, sys; sys.stdout.write(os.path.expandvars(sys.stdin.read()))'; }
records() { python3 "$here/records.py" "$@"; }
size_of() { python3 "$here/pictures.py" size "data005/$1.dat"; }
# Screen point at which a dragged sticker's top-left corner lies on page point (X, Y).
drop_point() {
  local w h
  read -r w h < <(size_of "$1")
  echo $((90 + $2 + w / 2)) $((90 + $3 + h / 2))
}
match() { python3 "$here/pictures.py" match "$1" "data005/$2.dat" "${@:3}" || fail "$1: $2 not at ${*:7:2}"; }
same_bytes() { cmp "$1" "$2" || fail "$1 differs from the expected bytes"; }
expect_record() {
  local file=$1
  shift
  records "$@" > expected.bin
  same_bytes "$file" expected.bin
}

mkdir -p save005
if [ -f "$here/$name.setup" ]; then . "$here/$name.setup"; fi
# An empty folder stays empty until the program makes its own.
rmdir save005 2>/dev/null || true

expand < "$here/$name.robot" > journey.robot
set +e
"$robot" journey.robot > events.txt 2> robot.err
rc=$?
set -e
[ $rc -eq 0 ] || { cat robot.err >&2; fail "the robot ended with $rc"; }
expand < "$here/$name.events" > expected.events
diff -u expected.events events.txt >&2 || fail "events differ"
if [ -f "$here/$name.check" ]; then . "$here/$name.check"; fi
if [ -n "${SHOTS:-}" ]; then for f in ./*.png; do [ -e "$f" ] && cp -f "$f" "$SHOTS/$name-${f#./}"; done; fi
echo "journey $name passed"
