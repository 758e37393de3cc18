#!/usr/bin/env bash
# `cmake --install` into a staging prefix, then the installed program started from an unrelated folder
# by the unprivileged user nobody under Xvfb: a first game, quit; the book is in the user's data folder
# and nothing was written anywhere else.
#   staged_journey.sh BUILD_DIR     (as root: setpriv; ends with 77, skipped, otherwise)
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as nobody"; exit 77; }
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/tessaly-staged.XXXXXX)
chmod 755 "$work"
prefix="$work/prefix"
data="$prefix/share/games/tessaly5"
. "$(dirname "$0")/play.sh"
FAILURE_SHOT="$build/install-staged-failure.png"

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
[ -x "$prefix/games/tessaly5" ] || fail "no games/tessaly5 in the prefix"
snapshot() { (cd "$prefix" && find . -printf '%p %s %m\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(snapshot)

start_display
as_user "$prefix/games/tessaly5" & pid=$!
play_and_stick
quit_game
check_book
[ "$(snapshot)" = "$before" ] || fail "the prefix changed"
echo "staged install journey passed"
