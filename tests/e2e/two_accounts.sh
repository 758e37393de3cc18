#!/usr/bin/env bash
# Two accounts on one machine, each running Tessaly 5: neither can reach, stop or fool the other's.
#   two_accounts.sh ROBOT GAME_DIR
# Runs as root and becomes two unused uids with setpriv; skipped (77) otherwise. Each case runs with
# a session directory (XDG_RUNTIME_DIR) and without one (named objects in the shared temporary folder).
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "needs root to become two accounts; skipped"; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv is missing; skipped"; exit 77; }
robot=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
game=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
case_name=""
fail() { echo "FAIL (two accounts, $case_name): $*" >&2; exit 1; }

# Two uids nobody uses: no account and no process.
uids=()
for uid in $(seq 61000 61999); do
  getent passwd "$uid" >/dev/null && continue
  [ -z "$(ps -o pid= -U "$uid" 2>/dev/null)" ] || continue
  uids+=("$uid")
  [ ${#uids[@]} = 2 ] && break
done
A=${uids[0]}
B=${uids[1]}

# Everything the accounts use lies in a folder both may enter: /tmp, not a private TMPDIR.
base=$(mktemp -d /tmp/tsy-guard-XXXXXX)
chmod 755 "$base"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done  # each one started here, by its id
  wait 2>/dev/null || true
  rm -rf "$base"
}
trap cleanup EXIT
mkdir "$base/game"
# Copies: the build and the source may lie where the two accounts cannot enter.
cp "$robot" "$base/game/tessaly5-robot"
cp "$here/window_call.py" "$base/game/"
cp -r "$game/data005" "$base/game/data005"
[ -f "$game/TSY05.mid" ] && cp "$game/TSY05.mid" "$base/game/"
chmod -R a+rX "$base/game"
printf 'settle\n' > "$base/second.robot"
chmod 644 "$base/second.robot"
unique='TSYClass05{5E0C2A17-93D4-4B8E-A6F1-0D7B3C9E4A21}'
safe='TSYClass05%7b5E0C2A17-93D4-4B8E-A6F1-0D7B3C9E4A21%7d'

# A fresh world for one variant: the shared temporary folder (like /tmp), each account's own folder
# with the game, and with XDG each account's session directory.
fresh() {
  rm -rf "$base/v"
  mkdir -p "$base/v"
  chmod 755 "$base/v"
  shared=$base/v/shared
  mkdir -m 1777 "$shared"
  for who in A B; do
    local uid=${!who}
    mkdir -p "$base/v/$who/home"
    ln -s "$base/game/data005" "$base/v/$who/home/data005"
    cp "$base/game/TSY05.mid" "$base/v/$who/home/" 2>/dev/null || true
    mkdir -m 700 "$base/v/$who/run"
    chown -R "$uid:$uid" "$base/v/$who"
    chmod 755 "$base/v/$who"
  done
}
# as WHO COMMAND...: runs COMMAND as that account, in its folder, with only its own environment;
# account WHO sets run to that prefix (a command started with it keeps its process id).
account() {
  local who=$1 uid=${!1}
  run=(setpriv --reuid="$uid" --regid="$uid" --clear-groups
    env -i -C "$base/v/$who/home" PATH="$PATH" HOME="$base/v/$who/home" TMPDIR="$shared")
  if [ "$variant" = xdg ]; then run+=(XDG_RUNTIME_DIR="$base/v/$who/run"); fi
}
as() {
  account "$1"
  shift
  "${run[@]}" "$@"
}
# Where the account's named objects live.
objects() { if [ "$variant" = xdg ]; then echo "$base/v/$1/run"; else echo "$shared/tsy-${!1}"; fi; }
declare -A first

# until_told FILE: ends when FILE appears (or the test's folder is gone). A pipe from it is a standard
# input that stays open until then; no other process holds its writing end.
until_told() { until [ -e "$1" ] || [ ! -d "$base" ]; do sleep 0.1; done; }

# start_first WHO: the account's first instance; waits until its window is made and the music started
# (the shared window handle is set before that). It reads its script until quit_first.
start_first() {
  local who=$1 dir=$base/v/$1
  account "$who"
  "${run[@]}" "$base/game/tessaly5-robot" - > "$dir/first.events" 2> "$dir/first.err" \
    < <(until_told "$dir/quit"; printf 'key enter\nsettle\nkey q\nsettle\nkey enter\nsettle\n') &
  first[$who]=$!
  pids+=($!)
  for _ in $(seq 200); do grep -q '^midi-device' "$dir/first.events" 2>/dev/null && break; sleep 0.1; done
  grep -q '^midi-device' "$dir/first.events" || fail "$who's first instance did not start: $(cat "$dir/first.err")"
}
# quit_first WHO: ends it through the ending screen.
quit_first() {
  local who=$1 dir=$base/v/$1
  touch "$dir/quit"
  wait "${first[$who]}" || fail "$who's first robot failed: $(cat "$dir/first.err")"
  tail -1 "$dir/first.events" | grep -qx 'exit 0' || fail "$who's first instance did not end normally"
}
second_start() {
  local who=$1 dir=$base/v/$1 rc=0
  as "$who" timeout 20 "$base/game/tessaly5-robot" "$base/second.robot" > "$dir/second.events" 2> "$dir/second.err" ||
    rc=$?
  [ $rc = 0 ] || fail "$who's second start ended with $rc: $(cat "$dir/second.err")"
  printf 'exit 0\n' | diff -u - "$dir/second.events" >&2 || fail "$who's second start did more than end"
}
raised() { grep -cx raised "$base/v/$1/first.events" || true; }
hwnd_of() { od -An -tu4 -N4 "$(objects "$1")/tsy-section-$safe-hGlobal.mem" | tr -d ' '; }
# The process that made a window is in its handle.
pid_of() { echo $(($(hwnd_of "$1") >> 9)); }
# call WHO TARGET OP ARG: a client of account WHO asks TARGET's first instance.
call() { as "$1" python3 "$base/game/window_call.py" call "${!2}" "$(pid_of "$2")" "$(hwnd_of "$2")" "$3" "$4"; }
# holding WHO NAME COMMAND...: a process of account WHO that prints "ready" to NAME.out once it holds
# what it holds, and holds on until "release NAME".
holding() {
  local who=$1 name=$base/v/$2
  shift 2
  account "$who"
  "${run[@]}" "$@" > "$name.out" < <(until_told "$name.stop") &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$name.out" 2>/dev/null && break; sleep 0.1; done
  grep -q ready "$name.out" || fail "$who's helper did not start: $*"
}
release() { touch "$base/v/$1.stop"; }

for variant in xdg shared; do
  fresh

  case_name="$variant: locks planted by the other account"
  # B plants, open to everyone, the fixed names that every account once shared, and holds the mutex's
  # lock file.
  for f in "tsy-mutex-$safe.lock" tsy-kernel.guard "tsy-section-$safe-hGlobal.lock" "tsy-section-$safe-hGlobal.mem"; do
    as B touch "$shared/$f"
    as B chmod 666 "$shared/$f"
  done
  holding B planter python3 -c \
    'import fcntl, sys; f = open(sys.argv[1], "a"); fcntl.flock(f, fcntl.LOCK_EX); print("ready", flush=True); sys.stdin.read()' \
    "$shared/tsy-mutex-$safe.lock"

  case_name="$variant: side by side"
  start_first A
  start_first B
  [ -f "$(objects A)/tsy-mutex-$safe.lock" ] || fail "A's lock file is not in $(objects A)"
  [ "$(stat -c %u "$(objects A)")" = "$A" ] || fail "A's named objects are not in a folder of A's"
  [ "$(hwnd_of A)" != 0 ] && [ "$(hwnd_of B)" != 0 ] || fail "a first instance did not share its window"

  case_name="$variant: a client of the other account"
  [ "$(call A A is-window 0)" = 1 ] || fail "A's own client is not answered"
  for request in "show 0" "enable 0" "show 6"; do  # hide, disable, minimise
    [ "$(call B A $request)" = "no reply" ] || fail "B's request $request was answered"
  done
  [ "$(call A A show 5)" != 0 ] || fail "B's request hid A's window"
  [ "$(call A A enable 1)" = 0 ] || fail "B's request disabled A's window"
  [ "$(call A A is-iconic 0)" = 0 ] || fail "B's request minimised A's window"
  [ "$(grep -c 'refused a window call' "$base/v/A/first.err")" = 1 ] || fail "the refusals are not logged once"
  grep -q "refused a window call from uid $B " "$base/v/A/first.err" || fail "the refusal does not name uid $B"

  case_name="$variant: second starts beside silent clients"
  for who in A B; do
    holding $who "silent-$who" python3 "$base/game/window_call.py" silent "$A" "$(pid_of A)"
  done
  second_start A
  [ "$(raised A)" = 1 ] && [ "$(raised B)" = 0 ] || fail "A's second start raised A $(raised A), B $(raised B) times"
  second_start B
  [ "$(raised A)" = 1 ] && [ "$(raised B)" = 1 ] || fail "B's second start raised A $(raised A), B $(raised B) times"
  release silent-A
  release silent-B

  quit_first A
  quit_first B
  release planter
done

# Something planted by the other account where an account's own folder would be.
for variant in xdg shared; do
  for plant in link directory; do
    case_name="$variant: B's $plant where A's folder would be"
    fresh
    as B mkdir -m 777 "$shared/bait"
    if [ $plant = link ]; then
      as B ln -s "$shared/bait" "$shared/tsy-$A"
      reason="$shared/tsy-$A is a symbolic link"
    else
      as B mkdir -m 700 "$shared/tsy-$A"
      reason="$shared/tsy-$A belongs to uid $B"
    fi
    as A "$base/game/tessaly5-robot" "$base/second.robot" > "$base/v/A/first.events" 2> "$base/v/A/first.err" ||
      fail "the robot failed: $(cat "$base/v/A/first.err")"
    grep -q '^display' "$base/v/A/first.events" || fail "A's program did not start"
    if [ "$variant" = shared ]; then
      grep -qF "kernel: named mutex \"$unique\" not made: $reason" "$base/v/A/first.err" ||
        fail "no refusal on stderr: $(cat "$base/v/A/first.err")"
    else
      ! grep -q '^kernel:' "$base/v/A/first.err" || fail "the session directory was not used: $(cat "$base/v/A/first.err")"
      [ -f "$(objects A)/tsy-mutex-$safe.lock" ] || fail "A's lock file is not in the session directory"
    fi
    [ -z "$(ls -A "$shared/bait")" ] || fail "something was made through B's plant: $(ls -A "$shared/bait")"
  done
done
echo "two accounts passed"
