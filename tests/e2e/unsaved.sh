#!/usr/bin/env bash
# The book cannot be saved: a read-only save folder, then a full disk (a small tmpfs), both played
# as an ordinary user. The player sees one box that says so and where, play goes on, a sticker that
# could not be saved goes back to its sheet and is not counted as used; on the full disk, a sticker
# stuck after space was freed is saved again. Skipped (77) where root cannot mount or change user.
#   unsaved.sh ROBOT GAME_DIR
set -euo pipefail
robot=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
game=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
user=nobody
as_user() { setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$@"; }
[ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null || { echo "skipped: needs root and setpriv"; exit 77; }

root=$(mktemp -d)
chmod 755 "$root"
if ! as_user test -x "$root"; then rm -rf "$root"; root=$(mktemp -d /tmp/tessaly-unsaved.XXXXXX); chmod 755 "$root"; fi
trap 'umount "$root/disk" 2> /dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$root"' EXIT
fail() { echo "FAIL (unsaved, $1): ${*:2}" >&2; exit 1; }
as_user test -r "$game/data005/s0202.dat" && as_user test -x "$robot" || { echo "skipped: $user cannot read the build"; exit 77; }

drop() {
  local w h
  read -r w h < <(python3 "$here/pictures.py" size "$game/data005/$1.dat")
  echo $((90 + $2 + w / 2)) $((90 + $3 + h / 2))
}
d33=$(drop s0206 525 310)
d35=$(drop s0208 206 251)
stick() { printf 'click %s\nsettle\nmove %s\nsettle\nclick %s\nsettle\n' "$1" "$2" "$2"; }

# A book with sticker 29 on page 11, in DIR; owned by the user.
book() {
  mkdir -p "$1/save005"
  ln -s "$game/data005" "$1/data005"
  python3 "$here/records.py" used 29 > "$1/save005/page00.sav"
  python3 "$here/records.py" page 29,428,187,11,0 > "$1/save005/page11.sav"
  python3 "$here/records.py" page > "$1/save005/page12.sav"
  python3 "$here/records.py" options 0 > "$1/options05.dta"
  chown -R "$user" "$1"
}
# Runs the robot as the user in DIR on the script from standard input; events in $root/NAME.events
# (beside the full disk, not on it).
play() {
  mkdir -m 700 "$root/$2.run"
  chown "$user" "$root/$2.run"
  (cd "$1" && HOME="$1" XDG_RUNTIME_DIR="$root/$2.run" as_user "$robot" - > "$root/$2.events" 2> "$root/$2.err") ||
    fail "$2" "robot: $(cat "$root/$2.err")"
}
boxes() { grep -c '^messagebox Mosswick: The sticker book cannot be saved in the folder '"$1"'/save005\. ' "$root/$2.events" || true; }

# 1. A read-only save folder: two sticks, one box, nothing written, nothing counted.
ro="$root/readonly"
book "$ro"
chmod 555 "$ro/save005"
cp -r "$ro/save005" "$root/before"
mkdir "$root/shots" && chown "$user" "$root/shots"
{
  printf 'key enter\nsettle\nclick 245 41\nsettle\n'
  stick "45 464" "$d33"
  printf 'key enter\nsettle\n'
  stick "45 594" "$d35"
  printf 'key pagedown\nsettle\nkey pageup\nsettle\nscreenshot ../shots/readonly.png\nkey q\nsettle\nkey enter\nsettle\n'
} | play "$ro" readonly
[ "$(boxes "$ro" readonly)" -eq 1 ] || fail readonly "expected one box: $(cat "$root/readonly.events")"
grep -q 'StickWAVE' "$root/readonly.events" && fail readonly "a stick sound for a sticker that was not saved"
diff -r "$root/before" "$ro/save005" > /dev/null || fail readonly "the book changed on a read-only folder"
# Both stickers went back: their buttons show the normal look, sticker 29 stays used.
python3 "$here/pictures.py" match "$root/shots/readonly.png" "$game/data005/b0206.dat" 0 0 60 60 15 434 || fail readonly "33 shown used"
python3 "$here/pictures.py" match "$root/shots/readonly.png" "$game/data005/b0202.dat" 240 0 60 60 15 174 || fail readonly "29 not shown used"
chmod 755 "$ro/save005"
python3 "$here/book.py" check "$ro" > /dev/null

# 2. A page file the user cannot read: it is left as it is, its sticker is out of this run, and the
# record agrees with what the program can see (sticker 29 only).
ur="$root/unreadable"
book "$ur"
python3 "$here/records.py" used 29 41 > "$ur/save005/page00.sav"
python3 "$here/records.py" page 41,292,20,11,0 > "$ur/save005/page12.sav"
chown "$user" "$ur/save005/page00.sav"
chown root "$ur/save005/page12.sav"
chmod 600 "$ur/save005/page12.sav"
cp "$ur/save005/page12.sav" "$root/page12.before"
printf 'key enter\nsettle\nkey q\nsettle\nkey enter\nsettle\n' | play "$ur" unreadable
[ "$(boxes "$ur" unreadable)" -eq 0 ] || fail unreadable "a box although nothing failed to be written"
cmp -s "$ur/save005/page12.sav" "$root/page12.before" || fail unreadable "the unreadable page was rewritten"
python3 "$here/records.py" used 29 | cmp -s - "$ur/save005/page00.sav" || fail unreadable "the record does not say 29 only"

# 3. A full disk: the stick fails with one box; once space is freed the next stick is saved.
disk="$root/disk"
mkdir "$disk"
mount -t tmpfs -o size=64k,mode=755 tmpfs "$disk" 2> /dev/null || { echo "skipped: cannot mount a tmpfs"; exit 77; }
book "$disk"
cat /dev/zero > "$disk/filler" 2> /dev/null || true
chown "$user" "$disk/filler"
mkfifo "$root/commands"
(
  printf 'key enter\nsettle\nclick 245 41\nsettle\n'
  stick "45 464" "$d33"
  # Wait for the box, close it, free the space, then stick the next one.
  for _ in $(seq 600); do grep -q '^messagebox' "$root/full.events" 2> /dev/null && break; sleep 0.1; done
  printf 'key enter\nsettle\n'
  sleep 0.5
  rm -f "$disk/filler"
  stick "45 594" "$d35"
  printf 'key q\nsettle\nkey enter\nsettle\n'
) > "$root/commands" &
play "$disk" full < "$root/commands"
wait
[ "$(boxes "$disk" full)" -eq 1 ] || fail full "expected one box: $(cat "$root/full.events")"
[ "$(grep -c StickWAVE "$root/full.events")" -eq 1 ] || fail full "expected the one saved stick to sound"
[ "$(python3 "$here/book.py" check "$disk")" = "29 35" ] || fail full "the book holds $(python3 "$here/book.py" check "$disk")"
echo "unsaved: read-only folder and full disk each gave one box, nothing counted that was not saved; an unreadable page was left alone"
