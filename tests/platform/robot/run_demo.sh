#!/usr/bin/env bash
# End-to-end runs of the layer's demonstration program under the robot: ROBOT CASE
set -uo pipefail
robot=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Named objects in a folder of this run, gone with it.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export TSY_DEMO_INSTANCE="-$case_name-$$"
fail() { echo "FAIL: $*" >&2; exit 1; }

case $case_name in
  journey)
    (cd "$work" && "$robot" "$here/demo-journey.robot" >out.txt 2>err.txt) || fail "exit $? ($(cat "$work/err.txt"))"
    diff -u "$here/demo-journey.expected" "$work/out.txt" || fail "events differ"
    ;;
  screenshot)
    printf 'settle\nscreenshot shot.png\n' | (cd "$work" && "$robot" -) >/dev/null || fail "robot failed"
    [ -s "$work/shot.png" ] || fail "no screenshot"
    # PNG signature, then IHDR width and height 1024 x 768.
    sig=$(od -An -tx1 -N8 "$work/shot.png" | tr -d ' \n')
    [ "$sig" = 89504e470d0a1a0a ] || fail "not a PNG: $sig"
    dims=$(od -An -tx1 -j16 -N8 "$work/shot.png" | tr -d ' \n')
    [ "$dims" = 0000040000000300 ] || fail "wrong size: $dims"
    ;;
  failures)
    printf 'settle\nexpect-pixel 500 500 123456\nkey q\n' >"$work/a.robot"
    "$robot" "$work/a.robot" >"$work/out.txt" 2>"$work/err.txt"
    rc=$?
    [ $rc = 3 ] || fail "failed expectation: exit $rc"
    grep -q 'line 2: expect-pixel 500 500 123456: expected 123456, got 204080' "$work/err.txt" || fail "$(cat "$work/err.txt")"
    printf 'settle\nfrobnicate\n' | "$robot" - >/dev/null 2>"$work/err.txt"
    rc=$?
    [ $rc = 3 ] || fail "unknown command: exit $rc"
    grep -q 'line 2: frobnicate' "$work/err.txt" || fail "$(cat "$work/err.txt")"
    # The script ends while the program runs: it is ended like a killed process, the robot exits 0.
    printf 'settle\n' | "$robot" - >"$work/out.txt" 2>&1 || fail "script end: exit $?"
    grep -q '^exit' "$work/out.txt" && fail "the program ran its closing sequence"
    "$robot" --dir /nonexistent-dir "$work/a.robot" 2>/dev/null
    [ $? = 2 ] || fail "bad --dir accepted"
    ;;
  second-instance)
    printf 'settle\nwait 3000\n' >"$work/first.robot"
    "$robot" "$work/first.robot" >"$work/first.txt" 2>&1 &
    first=$!
    for _ in $(seq 100); do grep -q display "$work/first.txt" && break; sleep 0.05; done
    grep -q display "$work/first.txt" || fail "the first instance did not start"
    printf 'settle\n' | "$robot" - >"$work/second.txt" 2>&1 || fail "second robot failed"
    [ "$(cat "$work/second.txt")" = "exit 0" ] || fail "second instance: $(cat "$work/second.txt")"
    wait $first
    grep -q '^raised$' "$work/first.txt" || fail "the first did not report raised: $(cat "$work/first.txt")"
    printf 'settle\nkey q\nsettle\n' | "$robot" - >"$work/third.txt" 2>&1 || fail "third robot failed"
    grep -q '^display 1024 768 32$' "$work/third.txt" || fail "a new instance did not start: $(cat "$work/third.txt")"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok $case_name"
