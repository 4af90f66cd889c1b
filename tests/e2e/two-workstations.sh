#!/usr/bin/env bash
# Two workstations on one shared patient file: two copies of VORN, each with
# a session of its own (runtime folder and home), as on two machines. The
# second is told that the first has the file open; the first saves a change;
# the second's save then asks before replacing it: Cancel keeps the first's
# save and the second's changes, Yes replaces it.
# Usage: two-workstations.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install xvfb xdotool)"
    exit 0
  fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${VORN_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
  [ -n "${VORN_E2E_KEEP:-}" ] && import -window root "$work/failed.png"
  exit 1
}
# shellcheck source=tests/e2e/x11-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11-session.sh"
start_xvfb 1280x1024
unset QT_QPA_PLATFORM
export QT_LOGGING_RULES="vorn.window.info=true"

# The shared folder, and a patient in it.
mkdir "$work/shared"
"$build/vorn-cli" sample "$work/shared" >/dev/null
patient="$work/shared/Brook.VRN"
last_name() { head -c 25 "$patient" | tail -c 5 | tr -d '\0'; }
original="$(last_name)"

# Starts a copy of VORN as workstation NAME on the patient file.
start_workstation() { # name
  mkdir -m 700 "$work/$1"
  (cd "$work/$1" && exec env XDG_RUNTIME_DIR="$work/$1" HOME="$work/$1" XDG_CONFIG_HOME="$work/$1/.config" \
    XDG_DATA_HOME="$work/$1/.local/share" XDG_CACHE_HOME="$work/$1/.cache" "$build/vorn" "$patient" \
    >"$work/$1.log" 2>&1) &
  pids+=($!)
}
press() { # window keys...
  local window="$1"
  shift
  timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}
# Waits for a message box of the copy PID, titled TITLE, and answers it with KEYS.
answer_box() { # pid title what keys...
  local pid="$1" title="$2" what="$3" box
  shift 3
  box="$(find_window "$pid" "$title")" || fail "no box: $what"
  press "$box" "$@"
}
wait_for_last_name() { # name what
  local deadline=$((SECONDS + 30))
  until [ "$(last_name)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$2 (the file says $(last_name))"
    sleep 0.05
  done
}

start_workstation a
a_pid="${pids[-1]}"
a_window="$(find_window "$a_pid" 'VORN v2.0 - BROOK.VRN')" || fail "no window on workstation a"
wait_for_splash_to_go

start_workstation b
b_pid="${pids[-1]}"
answer_box "$b_pid" Confirm "workstation b is not told that a has the file open" alt+y
b_window="$(find_window "$b_pid" 'VORN v2.0 - BROOK.VRN')" || fail "no window on workstation b"
wait_for_splash_to_go

# Both pages open on the last name. Workstation a saves a change.
press "$a_window" ctrl+a
xdotool type --delay 30 "Jones"
press "$a_window" ctrl+s
wait_for_last_name Jones "workstation a's save did not reach the file"

# Workstation b changes the same patient and saves: it is asked first.
press "$b_window" ctrl+a
xdotool type --delay 30 "Brown"
press "$b_window" ctrl+s
answer_box "$b_pid" Warning "workstation b replaced a's save without asking" Escape
kill -0 "$b_pid" || fail "workstation b ended"
[ "$(last_name)" = Jones ] || fail "Cancel on workstation b still replaced a's save: $(last_name)"

press "$b_window" ctrl+s
answer_box "$b_pid" Warning "the second save on b did not ask again" alt+y
wait_for_last_name Brown "Yes on workstation b did not save its change"
[ "$original" != Jones ] || fail "the sample patient is already called Jones"

for window in "$a_window" "$b_window"; do press "$window" alt+x 2>/dev/null || true; done
for pid in "${pids[@]}"; do
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "a copy did not end on Alt+X"
done
pids=()
echo "1 passed, 0 failed"
