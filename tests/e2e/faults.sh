#!/usr/bin/env bash
# A game that sticks, turns the page and clears all, with its Nth file replacement failing (as on a
# full disk) or the process killed just before it, for every N of the game. After a restart the book
# must agree with itself and hold exactly the stickers the events showed stuck: the whole state
# before or after the change that was under way, never a mixture, a loss or a double.
#   faults.sh ROBOT GAME_DIR kill|fail
set -euo pipefail
robot=$1
game=$(cd "$2" && pwd)
mode=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

drop() {  # screen point that puts sticker picture $1's corner on page point ($2, $3)
  local w h
  read -r w h < <(python3 "$here/pictures.py" size "$game/data005/$1.dat")
  echo $((90 + $2 + w / 2)) $((90 + $3 + h / 2))
}
stick() {  # button centre, then the drop point
  printf 'click %s\nsettle\nmove %s\nsettle\nclick %s\nsettle\nkey enter\nsettle\n' "$1" "$2" "$2"
}
# Sheet 2: 29, 33 and 35 belong on page 11, 41 on page 12. The "key enter" after each change (and
# the second one at the start) closes the box that says the book cannot be saved, and does nothing
# when there is none.
{
  printf 'key enter\nsettle\nkey enter\nsettle\nclick 245 41\nsettle\n'
  stick "45 204" "$(drop s0202 428 187)"
  stick "45 464" "$(drop s0206 525 310)"
  printf 'key pagedown\nsettle\nkey enter\nsettle\n'
  stick "305 724" "$(drop s0214 292 20)"
  printf 'key c\nsettle\nkey enter\nsettle\nkey enter\nsettle\n'
  printf 'key pageup\nsettle\nkey enter\nsettle\n'
  stick "45 594" "$(drop s0208 206 251)"
  printf 'key q\nsettle\nkey enter\nsettle\nkey enter\nsettle\n'
} > "$work/game.robot"
printf 'key enter\nsettle\nkey q\nsettle\nkey enter\nsettle\n' > "$work/restart.robot"
peels=29,33,41,35

one() {  # one run with the Nth replacement faulty; prints "N rc boxes stickers"
  local n=$1 dir="$work/run$1" rc
  mkdir -p "$dir/save005" "$dir/.run"
  chmod 700 "$dir/.run"
  ln -s "$game/data005" "$dir/data005"
  python3 "$here/records.py" options 0 > "$dir/options05.dta"
  set +e
  (cd "$dir" && HOME="$dir" XDG_RUNTIME_DIR="$dir/.run" TSY_FAULT_REPLACE="$n:$mode" \
    exec "$robot" "$work/game.robot" > events.txt 2> robot.err) 2> /dev/null
  rc=$?
  set -e
  (cd "$dir" && HOME="$dir" XDG_RUNTIME_DIR="$dir/.run" "$robot" "$work/restart.robot" > restart.txt 2>&1) ||
    { echo "$n restart-failed"; return; }
  echo "$n $rc $(grep -c '^messagebox Mosswick: The sticker book cannot be saved' "$dir/events.txt") $(python3 "$here/book.py" \
    check "$dir" --events "$dir/events.txt" --peels $peels 2>&1 | tr '\n' ' ')"
}
export -f one
export work mode robot here game peels

# N runs in batches until a run ends as a clean one (exit 0, no box): the fault no longer fires there.
n=0
: > "$work/results.txt"
while ! awk '$2 == 0 && $3 == 0' "$work/results.txt" | grep -q .; do
  [ $n -lt 200 ] || { echo "FAIL: more than 200 replacements" >&2; exit 1; }
  seq $((n + 1)) $((n + 8)) | xargs -P "$(nproc)" -I{} bash -c 'one {}' >> "$work/results.txt"
  n=$((n + 8))
done
sort -n -o "$work/results.txt" "$work/results.txt"
cat "$work/results.txt"
clean=$(awk '$2 == 0 && $3 == 0 {print $1; exit}' "$work/results.txt")
# Below it every run was killed (kill) or showed the one box and went on (fail); the book always whole.
if [ "$mode" = kill ]; then want='^([0-9]+) 137 0 [0-9 ]*$'; else want='^([0-9]+) 0 1 [0-9 ]*$'; fi
bad=$(awk -v c="$clean" '$1 < c' "$work/results.txt" | grep -v -E "$want" || true)
bad+=$(awk -v c="$clean" '$1 >= c' "$work/results.txt" | grep -v -E '^[0-9]+ 0 0 [0-9 ]*$' || true)
[ -z "$bad" ] || { echo "FAIL ($mode): $bad" >&2; exit 1; }
echo "faults $mode: $((clean - 1)) replacements, every book whole after the restart"
