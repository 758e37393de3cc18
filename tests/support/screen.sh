# Shots of the real X screen and pictures looked for on them; sourced by the window journeys.
# The caller sets: pictures (e2e/pictures.py), screen_shot (the file each shot is written to),
# screen_data (the folder that holds data005/), shot_name (the name of the shots kept in $SHOTS),
# and defines fail.
shots=0
# Each shot is kept in $SHOTS when it is set.
shot() {
  import -window root "$screen_shot"
  shots=$((shots + 1))
  if [ -n "${SHOTS:-}" ]; then cp "$screen_shot" "$SHOTS/$shot_name-$shots.png"; fi
}
settle() { sleep "${1:-0.6}"; }
click() { xdotool mousemove "$1" "$2"; settle 0.2; xdotool click 1; settle; }
match() { python3 "$pictures" match "$screen_shot" "$screen_data/data005/$1" "${@:2}" || fail "picture $1 not at ${*:6:2}"; }
# Takes shots until the picture shows (a slow machine may take a while), at most 15 s.
wait_for() {
  for _ in $(seq 30); do
    shot
    python3 "$pictures" match "$screen_shot" "$screen_data/data005/$1" "${@:2}" 2>/dev/null && return 0
    sleep 0.5
  done
  match "$@"
}
# Takes shots until the picture no longer shows there (something covers it), at most 15 s.
wait_covered() {
  for _ in $(seq 30); do
    shot
    python3 "$pictures" match "$screen_shot" "$screen_data/data005/$1" "${@:2}" 2>/dev/null || return 0
    sleep 0.5
  done
  fail "nothing covered $1 at ${*:6:2}"
}
