#!/usr/bin/env bash
# A second start while the first runs ends at once with 0 and brings the first forward, even while
# another client holds a connection to the first without sending anything.
#   second_start.sh ROBOT GAME_DIR
set -euo pipefail
robot=$1
game=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$game/data005" data005
export XDG_RUNTIME_DIR="$work/.run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL (second_start): $*" >&2; exit 1; }

printf 'settle\nwait 4000\nkey enter\nsettle\nkey q\nsettle\nkey enter\nsettle\n' > first.robot
printf 'settle\n' > second.robot
"$robot" first.robot > first.events 2> first.err &
first=$!
# The first instance has made its window once its display is taken.
for _ in $(seq 100); do grep -q '^display' first.events 2>/dev/null && break; sleep 0.1; done
grep -q '^display' first.events || fail "the first instance did not start"
sleep 0.5
# A client that connects to the first instance's window-call socket and sends nothing.
exec 8> >(exec python3 "$here/window_call.py" silent "$(id -u)" $first > silent.out)
for _ in $(seq 100); do grep -q ready silent.out 2>/dev/null && break; sleep 0.1; done
grep -q ready silent.out || fail "the silent client did not connect"
set +e
timeout 10 "$robot" second.robot > second.events 2> second.err
rc=$?
set -e
[ $rc -eq 0 ] || fail "the second robot ended with $rc"
printf 'exit 0\n' | diff -u - second.events >&2 || fail "the second instance did more than end"
exec 8>&-
wait $first || fail "the first robot failed"
grep -qx 'raised' first.events || fail "the first instance was not brought forward"
tail -1 first.events | grep -qx 'exit 0' || fail "the first instance did not end normally"
echo "second start passed"
