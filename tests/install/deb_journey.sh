#!/usr/bin/env bash
# The Debian packages on this machine: installed with apt-get, started from the menu's desktop file
# by the unprivileged user nobody under Xvfb with a window manager, a sticker stuck, the session ended
# with SIGTERM, started again with the sticker still there, quit; then purged, leaving only the
# user's folder.
#   deb_journey.sh DEB_DIR     (as root; ends with 77, skipped, otherwise)
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to install packages"; exit 77; }
debs=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/tessaly-deb.XXXXXX)
chmod 755 "$work"
data=/usr/share/games/tessaly5
desktop=/usr/share/applications/org.tessaly.tessaly5.desktop
. "$(dirname "$0")/play.sh"
FAILURE_SHOT="$debs/deb-journey-failure.png"

apt-get install -y -o DPkg::Lock::Timeout=300 "$debs"/tessaly5_*.deb "$debs"/tessaly5-data_*.deb > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }
[ "$(/usr/games/tessaly5 --version)" = "Tessaly 5 $(dpkg-query -W -f '${Version}' tessaly5)" ] ||
  fail "the program's version is not the package's"
desktop-file-validate "$desktop" || fail "desktop file"
appstreamcli validate --no-net /usr/share/metainfo/org.tessaly.tessaly5.metainfo.xml > "$work/appstream.log" ||
  { cat "$work/appstream.log" >&2; fail "metainfo"; }
# The menu's command: the Exec line without its field codes.
read -r -a command < <(sed -n 's/^Exec=//p' "$desktop" | sed 's/ %[fFuUik]//g')

start_display
as_user "${command[@]}" & pid=$!
play_and_stick
xprop -id "$(xdotool search --name '^Tessaly 5$' | head -1)" WM_CLASS | grep -q '"tessaly5"' ||
  fail "the window's class is not the desktop file's StartupWMClass"
# Logging out: SIGTERM ends the program, the sticker is kept.
kill -TERM "$pid"
wait_end "after SIGTERM"
# Again from the menu: the sticker is on the page, its button shows it used.
as_user "${command[@]}" & pid=$!
wait_window
wait_for b0013.dat 0 0 124 50 450 538
click 512 563
wait_for b0004.dat 0 65 60 65 150 9
click 245 41
read -r w h < <(python3 "$pictures" size "$data/data005/s0202.dat")
wait_for b0202.dat 240 0 60 60 15 174
match s0202.dat 0 0 "$w" "$h" 518 277 key
quit_game
check_book

apt-get purge -y -o DPkg::Lock::Timeout=300 tessaly5 tessaly5-data > "$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get purge"; }
for gone in /usr/games/tessaly5 "$data" "$desktop" /usr/share/metainfo/org.tessaly.tessaly5.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/tessaly5.png /usr/share/man/man6/tessaly5.6.gz; do
  [ ! -e "$gone" ] || fail "$gone is still there after the purge"
done
[ -f "$user_home/.local/share/tessaly5/save005/page11.sav" ] || fail "the purge took the user's book"
echo "deb journey passed"
