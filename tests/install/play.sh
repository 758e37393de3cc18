# The short journey of the install tests, sourced: an X display (Xvfb, openbox), the program run as
# the unprivileged user "nobody" with its own home, and the clicks of a first game.
# The caller sets: work (a folder nobody may enter), data (the installed data folder).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pictures="$here/../e2e/pictures.py"
records="$here/../e2e/records.py"
user_home="$work/home"
user_run="$work/run"
mkdir -p "$user_home" "$user_run" "$work/elsewhere"
chown nobody "$user_home" "$work/elsewhere" "$user_run"
chmod 700 "$user_run"
pid=""
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${FAILURE_SHOT:-/dev/null}" 2>/dev/null || true
  exit 1
}
finish() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$work/display" >/dev/null 2>&1 & xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  openbox >/dev/null 2>&1 & wm=$!
  sleep 0.5
}

# Becomes a command run as nobody in the unrelated folder, with nothing of the caller's environment.
# Started with & (a subshell of its own), so that $! is the program itself.
as_user() {
  cd "$work/elsewhere"
  exec setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env -i HOME="$user_home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$user_run" SDL_AUDIODRIVER=dummy "$@"
}

screen_shot="$work/shot.png" screen_data="$data" shot_name=shot
. "$here/../support/screen.sh"

wait_window() {
  for _ in $(seq 150); do
    xdotool search --name '^Tessaly 5$' >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
  done
  fail "no window called Tessaly 5"
}
# Waits (a guard against a hang, not a measure) for the program to end; its exit status must be 0.
wait_end() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end: $1"
  local rc=0
  wait "$pid" || rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "the program ended with $rc: $1"
}

# Start, sheet 2, its second sticker (the help on the first peel, closed with Enter), stuck at its place.
play_and_stick() {
  wait_window
  wait_for b0013.dat 0 0 124 50 450 538
  click 512 563
  wait_for b0004.dat 0 65 60 65 150 9
  click 245 41
  click 45 204
  wait_covered p0011.dat 300 200 100 100 390 290
  xdotool key Return
  settle 0.8
  local w h tx ty
  read -r w h < <(python3 "$pictures" size "$data/data005/s0202.dat")
  tx=$((90 + 428 + w / 2)) ty=$((90 + 187 + h / 2))
  xdotool mousemove $((tx - 30)) $((ty - 20)); settle 0.3
  xdotool mousemove "$tx" "$ty"; settle 0.5
  xdotool click 1
  wait_for b0202.dat 240 0 60 60 15 174
  match s0202.dat 0 0 "$w" "$h" 518 277 key
}

# Q and Enter on the ending screen.
quit_game() {
  xdotool key q
  wait_covered p0011.dat 300 200 100 100 390 290
  xdotool key Return
  wait_end "after the ending screen"
}

# The book in the user's folder holds exactly sticker 29 on page 11, the help already shown.
check_book() {
  local book="$user_home/.local/share/tessaly5"
  local expected="$work/expected.bin"
  python3 "$records" used 29 > "$expected"; cmp "$book/save005/page00.sav" "$expected" || fail "page00.sav"
  python3 "$records" page 29,428,187,11,0 > "$expected"; cmp "$book/save005/page11.sav" "$expected" || fail "page11.sav"
  python3 "$records" page > "$expected"; cmp "$book/save005/page12.sav" "$expected" || fail "page12.sav"
  python3 "$records" options 0 > "$expected"; cmp "$book/options05.dta" "$expected" || fail "options05.dta"
  rm -f "$expected"
  # Nothing else in the home folder (libraries' caches aside) nor in the folder it was started from.
  local others
  others=$(cd "$user_home" && find . -mindepth 1 -not -type d -not -path './.cache/*' | sort | tr '\n' ' ')
  [ "$others" = "./.local/share/tessaly5/options05.dta ./.local/share/tessaly5/save005/page00.sav ./.local/share/tessaly5/save005/page11.sav ./.local/share/tessaly5/save005/page12.sav " ] ||
    fail "the home folder holds $others"
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "written in the current folder: $(ls -A "$work/elsewhere")"
}
