# What the end-to-end scripts on a virtual X display share; sourced, with
# $work (the script's own folder) and fail() defined first.

# Starts Xvfb on a display it picks itself, so that parallel runs cannot
# collide, and exports DISPLAY; skips the test where Xvfb cannot run.
start_xvfb() { # WIDTHxHEIGHT
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  local display=":$(tr -d '[:space:]' <"$work/display")"
  { [ "$display" != ":" ] && kill -0 "$xvfb_pid" 2>/dev/null; } || {
    echo "SKIPPED: Xvfb cannot run: $(cat "$work/xvfb.log")"
    exit 0
  }
  export DISPLAY="$display"
}

# The visible window of PID whose title is exactly NAME, once it is there.
# xdotool's --name matches part of a title, so each one found is checked
# again by its whole title; and --all, or a window of another copy with the
# same title would do.
find_window() { # pid name
  local deadline=$((SECONDS + 60)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    for id in $(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$2" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Waits until the splash has gone: shown 1.5 s at the most once the main window is up.
wait_for_splash_to_go() {
  local deadline=$((SECONDS + 30))
  while xdotool search --onlyvisible --name '^Splash Screen$' >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "splash still showing"
    sleep 0.1
  done
}
