#!/usr/bin/env bash
# Printing from the playing screen, end to end: the real program on the headless backend prints through a
# private print server (cupsd.sh), to "Save as PDF", and not at all when the dialog is cancelled.
#   print_e2e.sh ROBOT GAME_DIR
# With SHOTS=DIR the screen shots and printed files are kept there.
set -euo pipefail
robot=$1
game=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tessaly-print-e2e-XXXXXX)
chmod 755 "$work"
cleanup() {
  "$here/../support/cupsd.sh" stop "$work/cups" || true
  if [ -n "${SHOTS:-}" ]; then
    mkdir -p "$SHOTS"
    find "$work" \( -name '*.png' -o -name '*.pdf' -o -name 'log.txt' \) -exec cp -f {} "$SHOTS/" \; 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL (print): $*" >&2
  exit 1
}

"$here/../support/cupsd.sh" start "$work/cups" || fail "the print server did not start"
server=$work/cups/cups.sock
jobs=$work/cups/out

# One run of the program in a fresh folder: run NAME CUPS_SERVER < script. Leaves $work/NAME with
# events.txt, the screen shots, the documents folder and log.txt (when the build logs).
run() {
  local name=$1 cups=$2 dir=$work/$1
  mkdir -p "$dir/home/Documents" "$dir/.run"
  chmod 700 "$dir/.run"
  ln -s "$game/data005" "$dir/data005"
  [ -f "$game/TSY05.mid" ] && cp "$game/TSY05.mid" "$dir/"
  sed "s|@DIR@|$dir|g" > "$dir/script.robot"
  (
    cd "$dir"
    export HOME=$dir/home XDG_DOCUMENTS_DIR=$dir/home/Documents XDG_CONFIG_HOME=$dir/home/.config
    export XDG_RUNTIME_DIR=$dir/.run CUPS_SERVER=$cups
    "$robot" script.robot > events.txt 2> robot.err
  ) || { cat "$dir/robot.err" >&2; fail "$name: the robot failed"; }
}

# The playing screen, then the print command; the dialog is up when this ends.
to_dialog() {
  cat <<'EOF'
settle
key enter
settle
wait 300
settle
screenshot @DIR@/playing.png
key p
settle
screenshot @DIR@/dialog.png
# The dialog in the middle of the screen: caption, face, the first destination (the default) chosen.
expect-pixel 500 236 000080
expect-pixel 267 400 C0C0C0
expect-pixel 530 291 000080
EOF
}

prints() { grep '^print ' "$work/$1/events.txt" || true; }

wait_for() {
  for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# The log says what the print command did, when the build writes a log.
expect_log() {
  local name=$1 line=$2 log=$work/$1/log.txt
  [ -f "$log" ] || { echo "note (print): $name: no log.txt (logging is off in this build)"; return 0; }
  grep -qF "$line" "$log" || fail "$name: log.txt lacks \"$line\""
}

# 1. The default queue, landscape as preselected.
{ to_dialog; printf 'key enter\nsettle\n'; } | run queue "$server"
line=$(prints queue)
[[ $line =~ ^print\ cups:tessaly-test/([0-9]+)$ ]] || fail "queue: events say \"$line\""
job=$jobs/job-${BASH_REMATCH[1]}.pdf
wait_for "$job" || fail "queue: the print server wrote no $job"
python3 "$here/check_print.py" "$job" "$work/queue/playing.png" 18 || fail "queue: wrong page"

# 2. Cancel prints nothing; the dialog goes, the page is whole again, and the keys reach the main window again
# (P opens the dialog a second time).
before=$(ls "$jobs" | wc -l)
{
  to_dialog
  printf 'key escape\nsettle\nwait 300\nsettle\nscreenshot @DIR@/cancelled.png\n'
  printf 'key p\nsettle\nexpect-pixel 500 236 000080\nkey escape\nsettle\n'
} | run cancel "$server"
[ -z "$(prints cancel)" ] || fail "cancel: something was printed: $(prints cancel)"
python3 "$here/../e2e/pictures.py" same "$work/cancel/cancelled.png" "$work/cancel/playing.png" 262 226 500 316 ||
  fail "cancel: the screen under the dialog is not the page again"
sleep 1
[ "$(ls "$jobs" | wc -l)" = "$before" ] || fail "cancel: the print server got a job"
[ -z "$(ls "$work/cancel/home/Documents")" ] || fail "cancel: a file was written"
expect_log cancel "CPrinter::CPrinter: Unable to get a printer DC"
expect_log cancel "IDM_PRINT end"

# 3. A queue that refuses the job: the program goes on, and "Save as PDF" (the last destination) still works.
{
  to_dialog
  printf 'key down\nkey down\nkey enter\nsettle\n'
  printf 'key p\nsettle\nkey down\nkey down\nkey down\nkey enter\nsettle\nkey enter\nsettle\n'
} | run refused "$server"
# Saved into the documents folder's "Tessaly 5", and a box tells the player where.
docs="$work/refused/home/Documents/Tessaly 5"
[ "$(prints refused)" = "print $docs/Tessaly5-page-1.pdf" ] || fail "refused: events say \"$(prints refused)\""
grep -qxF "messagebox Save as PDF: The page was saved as $docs/Tessaly5-page-1.pdf" "$work/refused/events.txt" ||
  fail "refused: no box told where the file went"
[ -z "$(ls "$work/cups/out-refuses")" ] || fail "refused: the refusing queue wrote a job"
expect_log refused "CPrinter::CPrinter: EndDoc failed"
python3 "$here/check_print.py" "$docs/Tessaly5-page-1.pdf" "$work/refused/playing.png" 0 || fail "refused: wrong PDF"

# 4. No print server at all: "Save as PDF" is the default; a second print, with the mouse on the print button
# and on the dialog's Print button, never overwrites the first.
{
  to_dialog
  printf 'key enter\nsettle\nscreenshot @DIR@/saved.png\nkey enter\nsettle\n'
  printf 'click 917 45\nsettle\nclick 610 512\nsettle\nkey enter\nsettle\n'
} | run noserver "$work/no-such.sock"
docs="$work/noserver/home/Documents/Tessaly 5"
[ "$(prints noserver | wc -l)" = 2 ] || fail "noserver: events say \"$(prints noserver)\""
[ -s "$docs/Tessaly5-page-1.pdf" ] && [ -s "$docs/Tessaly5-page-2.pdf" ] || fail "noserver: files $(ls "$docs")"
python3 "$here/check_print.py" "$docs/Tessaly5-page-2.pdf" "$work/noserver/playing.png" 0 || fail "noserver: wrong PDF"

echo "print end to end passed"
