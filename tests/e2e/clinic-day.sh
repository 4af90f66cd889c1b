#!/usr/bin/env bash
# The main road of a clinic on a real window: VORN under Xvfb, driven with
# xdotool. Starts with a patient file, switches through the four pages, types a
# name, saves with the tool bar, checks that a second copy refuses to start and
# that the splash has gone, closes with Alt+X and checks the saved bytes.
# Usage: clinic-day.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install xvfb xdotool)"
    exit 0
  fi
done

work="$(mktemp -d)"
display=""
cleanup() {
  [ -n "${vorn_pid:-}" ] && kill "$vorn_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${VORN_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

for n in $(seq 120 220); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
unset QT_QPA_PLATFORM

# A new patient's file: "QT", the test date, binaural use, fifteen blank answers.
patient="$work/smith.VRN"
{
  printf 'QT'
  head -c 103 /dev/zero
  printf '01/02/2026'
  head -c 413 /dev/zero
  printf '\001\000\000\000'
  head -c 88 /dev/zero
  printf '               '
  head -c 141 /dev/zero
} >"$patient"
[ "$(stat -c %s "$patient")" = 776 ] || fail "test file is not 776 bytes"

cd "$work"
"$build/vorn" "$patient" >"$work/vorn.log" 2>&1 &
vorn_pid=$!
window="$(xdotool search --sync --onlyvisible --name 'VORN v2.0 - SMITH.VRN' | head -n 1)" || fail "no main window"
echo "main window $window: $(xdotool getwindowname "$window")"

# The splash goes once the main window is up and 1.5 s have passed.
sleep 2
if xdotool search --onlyvisible --name '^Splash Screen$' >/dev/null 2>&1; then fail "splash still showing"; fi

# A second copy says so and ends with 1; the first copy goes on.
"$build/vorn" >"$work/second.log" 2>&1 &
second_pid=$!
box="$(xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)" || fail "no box from the second copy"
xdotool windowfocus --sync "$box" key Return
status=0
wait "$second_pid" || status=$?
[ "$status" = 1 ] || fail "second copy ended with $status"
grep -q "The program is already running." "$work/second.log" || fail "second copy said nothing on stderr"
kill -0 "$vorn_pid" || fail "first copy ended"

click() { # x y in the window
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
# Tool bar buttons are 25 wide from x = 0, below the menu bar.
menu_height=${VORN_E2E_MENU_HEIGHT:-18}
y=$((menu_height + 16))
for x in 137 162 187 112; do click "$x" "$y"; done  # data entry, patient, graphs, demographics

# The demographics page puts the focus on the last name: type it.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 30 "Jones"
sleep 0.3
click 62 "$y"  # save
sleep 0.5
xdotool key --window "$window" alt+x 2>/dev/null || true  # the window may be gone before the key is released
status=0
for _ in $(seq 100); do kill -0 "$vorn_pid" 2>/dev/null || break; sleep 0.1; done
wait "$vorn_pid" || status=$?
vorn_pid=""
[ "$status" = 0 ] || fail "VORN ended with $status: $(cat "$work/vorn.log")"

[ "$(stat -c %s "$patient")" = 776 ] || fail "saved file is not 776 bytes"
[ "$(head -c 25 "$patient" | tail -c 5)" = "Jones" ] || fail "saved file lacks the typed name"
[ "$(head -c 2 "$patient")" = "QT" ] || fail "saved file lost its mark"
grep -q '^DataPath=' "$work/VORN2.INI" || fail "settings file not written"
echo "1 passed, 0 failed"
