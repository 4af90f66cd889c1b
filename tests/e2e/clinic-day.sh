#!/usr/bin/env bash
# A clinic's day on a real window: VORN under Xvfb, driven with xdotool, bare
# or under the openbox window manager with a panel strip of 40 pixels kept free
# at the bottom of the screen. Starts with a patient file, checks that the
# whole window, frame included, lies inside the work area, hands files and a
# bare start over to the running copy, switches through the four pages, locks
# the patient questionnaire and tries to close, minimise and hand it a file,
# types a name and sees " Modified" on screen, saves, checks that a second copy
# that cannot hand over refuses to start and that the splash has gone, closes
# with Alt+X, checks the saved bytes and opens the file again. Then a shutdown:
# SIGTERM while a change is unsaved, and the change brought back at the next
# start.
# Usage: clinic-day.sh BUILD_DIR [openbox]
set -euo pipefail
build="$(cd "$1" && pwd)"
wm="${2:-}"
tools=(Xvfb xdotool xwininfo xprop import)
[ -n "$wm" ] && tools+=(openbox)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install xvfb xdotool x11-utils imagemagick openbox)"
    exit 0
  fi
done

work="$(mktemp -d)"
cleanup() {
  [ -n "${vorn_pid:-}" ] && kill "$vorn_pid" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${VORN_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED${wm:+ (under $wm)}: $*"
  exit 1
}

# shellcheck source=tests/e2e/x11-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11-session.sh"
start_xvfb 1280x1024
mkdir -m 700 "$work/runtime" "$work/home"
# VORN says what its window does (a page shown, the lock, a close refused):
# the signs this script waits for instead of waiting a fixed time.
export QT_LOGGING_RULES="vorn.window.info=true"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
unset QT_QPA_PLATFORM

if [ -n "$wm" ]; then
  # A private configuration: a strip kept free at the bottom, as a panel does, and Alt+F4 to close.
  cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
  <desktops><number>1</number></desktops>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
XML
  openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.05; done
  xprop -root _NET_WORKAREA | grep -q = || { echo "SKIPPED: openbox cannot run: $(cat "$work/openbox.log")"; exit 0; }
fi

# What VORN has said of its window so far, as a number of lines; and waiting
# for a message that matches PATTERN after that mark.
log_mark() { wc -l <"$work/vorn.log"; }
wait_for_log() { # mark pattern what
  local deadline=$((SECONDS + 30))
  until tail -n +"$(($1 + 1))" "$work/vorn.log" | grep -q "^vorn\.window: $2"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$3 (VORN said: $(cat "$work/vorn.log"))"
    sleep 0.05
  done
}

# The work area as x y width height: the window manager's, or the whole screen.
work_area() {
  if [ -n "$wm" ]; then
    xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4
  else
    xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print 0, 0, w, h}'
  fi
}
# The window's outer rectangle, frame included, as x y width height.
frame_rect() {
  local x y w h l=0 r=0 t=0 b=0
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  if xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; then
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  fi
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) "$l"
}
# Where the window stands against the work area: "inside" when the frame lies
# within it and covers it (less what the window manager may round away).
window_place() {
  local ax ay aw ah fx fy fw fh border
  read -r ax ay aw ah < <(work_area)
  read -r fx fy fw fh border < <(frame_rect "$1")
  echo "work area $ax,$ay ${aw}x$ah; window with frame $fx,$fy ${fw}x$fh (border $border)" >"$work/place"
  # A window manager that maximises a window may push its thin border just
  # past the work area's edges; the window itself, title bar included, stays in.
  ax=$((ax - border)) ay=$((ay - border)) aw=$((aw + 2 * border)) ah=$((ah + 2 * border))
  if ! { [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] &&
    [ $((fy + fh)) -le $((ay + ah)) ]; }; then
    echo "the window, frame included, is not inside the work area"
  elif ! { [ "$fw" -ge $((aw - 2 * border - 2)) ] && [ "$fh" -ge $((ah - 2 * border - 2)) ]; }; then
    echo "the window does not cover the work area"
  else
    echo inside
  fi
}
# On a loaded machine the window manager may still be placing the window:
# look again for a while before calling it wrong.
check_inside_work_area() {
  local place=""
  for _ in $(seq 50); do
    place="$(window_place "$1")"
    [ "$place" = inside ] && break
    sleep 0.2
  done
  cat "$work/place"
  [ "$place" = inside ] || fail "$place"
}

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
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "no main window (VORN said: $(cat "$work/vorn.log"))"
echo "main window $window: $(xdotool getwindowname "$window")"

# The splash goes once the main window is up and 1.5 s have passed; by then
# the window manager has framed the window.
wait_for_splash_to_go
check_inside_work_area "$window"

# A later start hands over to the running copy and ends with 0: without a
# file the window comes forward (under a window manager, out of its icon),
# with a file that file opens in the running window.
later_start() { # expected-status [file]
  local status=0
  timeout 60 "$build/vorn" "${@:2}" >"$work/second.log" 2>&1 || status=$?
  [ "$status" = "$1" ] || fail "a later start ended with $status, not $1: $(cat "$work/second.log")"
}
viewable() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_until_viewable() { # what
  local deadline=$((SECONDS + 30))
  until viewable; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1"
    sleep 0.05
  done
}
if [ -n "$wm" ]; then
  # On a loaded machine the window manager may take its time; the request is
  # sent again every two seconds, until a deadline.
  deadline=$((SECONDS + 30))
  while viewable; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the window manager did not minimise the window"
    xdotool windowminimize "$window"
    for _ in $(seq 40); do viewable || break; sleep 0.05; done
  done
fi
mark="$(log_mark)"
later_start 0
wait_for_log "$mark" "brought forward by a later start$" "a later start did not bring the window forward"
wait_until_viewable "a later start left the window minimised"
cp "$patient" "$work/other.VRN"
later_start 0 "$work/other.VRN"
find_window "$vorn_pid" 'VORN v2.0 - OTHER.VRN' >/dev/null || fail "the handed-over file did not open"
(cd "$work" && later_start 0 smith.VRN)  # a name relative to the later start's folder
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "the second handed-over file did not open"
kill -0 "$vorn_pid" || fail "first copy ended"

# Keys go to the focused window as real key presses: events sent to a window
# lose their modifiers under some window managers.
press() {
  timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}
# Waits for VORN to end by itself and checks its status.
wait_for_end() {
  local status=0
  for _ in $(seq 100); do kill -0 "$vorn_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$vorn_pid" 2>/dev/null && fail "VORN did not end${1:+ on $1}"
  wait "$vorn_pid" || status=$?
  vorn_pid=""
  [ "$status" = 0 ] || fail "VORN ended with $status: $(cat "$work/vorn.log")"
}
# Tool bar buttons are 25 wide from x = 0, below the menu bar: a click on
# the one at X shows the page PAGE.
menu_height=${VORN_E2E_MENU_HEIGHT:-18}
y=$((menu_height + 16))
show_page() { # x page
  local mark
  mark="$(log_mark)"
  xdotool mousemove --window "$window" "$1" "$y" click 1
  wait_for_log "$mark" "page shown: $2\$" "a click on the tool bar did not show $2"
}
show_page 137 fmBatchEntry
show_page 162 fmClientEdit
show_page 187 fmGraphData

# The patient questionnaire locked: the window manager's close leaves the
# window open and asks nothing.
show_page 162 fmClientEdit
mark="$(log_mark)"
press ctrl+l
wait_for_log "$mark" "keyboard lock on$" "Ctrl+L did not lock"
if [ -n "$wm" ]; then
  mark="$(log_mark)"
  xdotool key alt+F4
  wait_for_log "$mark" "close refused: the keyboard lock is on$" "Alt+F4 reached no refusal"
  kill -0 "$vorn_pid" 2>/dev/null || fail "Alt+F4 ended the locked program"
  xdotool search --onlyvisible --name '^VORN v2.0' >/dev/null || fail "Alt+F4 closed the locked window"
  if xdotool search --onlyvisible --name '^Confirm$' >/dev/null 2>&1; then fail "Alt+F4 asked a question while locked"; fi
  # Nor can the window be minimised: it comes straight back.
  mark="$(log_mark)"
  xdotool windowminimize "$window"
  wait_for_log "$mark" "minimise refused: the keyboard lock is on$" "minimising reached no refusal"
  wait_until_viewable "the locked window stayed minimised"
fi
# A file from a later start is refused while locked, and the page stays.
mark="$(log_mark)"
later_start 1 "$work/other.VRN"
wait_for_log "$mark" "hand-over refused: the keyboard lock is on$" "a locked window took a handed-over file"
xdotool getwindowname "$window" | grep -q 'SMITH.VRN$' || fail "the locked window changed its file"
mark="$(log_mark)"
press ctrl+l
wait_for_log "$mark" "keyboard lock off$" "Ctrl+L did not unlock"
show_page 112 fmClientInfo

# Status panel 1, in the window's own pixels: empty before the edit.
panel_pixels() {
  local height
  height="$(xwininfo -id "$window" | awk '/Height:/ {print $2}')"
  import -window "$window" -crop "60x15+402+$((height - 17))" +repage rgb:- 2>/dev/null | md5sum
}
before="$(panel_pixels)"

# Waits until the panel's pixels are (=) or are not (!=) those of BEFORE.
wait_for_panel() { # = or != what
  local deadline=$((SECONDS + 30))
  until [ "$(panel_pixels)" "$1" "$before" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$2"
    sleep 0.05
  done
}

# The demographics page puts the focus on the last name: type it.
press ctrl+a
xdotool type --delay 30 "Jones"
wait_for_panel != "\" Modified\" does not show after an edit"
check_inside_work_area "$window"
[ -n "${VORN_E2E_SHOT:-}" ] && import -window root "$VORN_E2E_SHOT"
press ctrl+s
wait_for_panel = "\" Modified\" stays after the save"
# Where the hand-over cannot be made (the running copy's socket is gone), a
# second copy says what it always said, and ends with 1.
rm -f "$work/runtime/VORN2Mutex.socket"
"$build/vorn" >"$work/second.log" 2>&1 &
second_pid=$!
box="$(timeout 60 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)" || fail "no box from the second copy"
timeout 20 xdotool windowfocus --sync "$box" key Return
status=0
wait "$second_pid" || status=$?
[ "$status" = 1 ] || fail "second copy ended with $status"
grep -q "The program is already running." "$work/second.log" || fail "second copy said nothing on stderr"
kill -0 "$vorn_pid" || fail "first copy ended"

press alt+x 2>/dev/null || true  # the window may be gone before the key is released
wait_for_end Alt+X

[ "$(stat -c %s "$patient")" = 776 ] || fail "saved file is not 776 bytes"
[ "$(head -c 25 "$patient" | tail -c 5)" = "Jones" ] || fail "saved file lacks the typed name"
[ "$(head -c 2 "$patient")" = "QT" ] || fail "saved file lost its mark"
grep -q '^DataPath=' "$work/VORN2.INI" || fail "settings file not written"

# Reopened, the file shows as it was saved.
cp "$patient" "$work/saved.VRN"
"$build/vorn" "$patient" >"$work/vorn.log" 2>&1 &
vorn_pid=$!
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "no window on reopening (VORN said: $(cat "$work/vorn.log"))"
wait_for_splash_to_go  # and by then the window is framed
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "no window on reopening (VORN said: $(cat "$work/vorn.log"))"
check_inside_work_area "$window"
press alt+x 2>/dev/null || true
wait_for_end Alt+X
cmp -s "$patient" "$work/saved.VRN" || fail "opening and closing changed the file"

# A shutdown's SIGTERM ends VORN at once without a question, the settings
# written and the lock given up; the typed change waits in the user's data
# folder, never beside the patient file.
rm "$work/VORN2.INI"
"$build/vorn" "$patient" >"$work/vorn.log" 2>&1 &
vorn_pid=$!
find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN' >/dev/null || fail "no window before the shutdown"
wait_for_splash_to_go
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "no window before the shutdown"
before="$(panel_pixels)"
press ctrl+a
xdotool type --delay 30 "Brown"
wait_for_panel != "\" Modified\" does not show before the shutdown"
kill -TERM "$vorn_pid"
wait_for_end SIGTERM
# One recovery copy for each running copy of VORN, named by workstation and process.
recovery_copies() { find "$work/home/.local/share/vorn" -maxdepth 1 -name '*.VRN' 2>/dev/null; }
[ "$(recovery_copies | wc -l)" = 1 ] || fail "not one recovery copy: $(recovery_copies)"
recovery="$(recovery_copies)"
[ "$(head -c 25 "$recovery" 2>/dev/null | tail -c 5)" = "Brown" ] || fail "no recovery copy of the change"
cmp -s "$patient" "$work/saved.VRN" || fail "the shutdown wrote the patient file"
[ -z "$(find "$work" -maxdepth 1 -name '*.tmp-*')" ] || fail "the shutdown left a file beside the patient file"
grep -q '^DataPath=' "$work/VORN2.INI" || fail "settings file not written at the shutdown"
[ ! -e "$work/runtime/VORN2Mutex.lock" ] || fail "the lock file was left behind"

# The next start offers the change: Return restores it, Ctrl+S saves it.
"$build/vorn" >"$work/vorn.log" 2>&1 &
vorn_pid=$!
box="$(timeout 60 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n 1)" || fail "no recovery offered"
timeout 20 xdotool windowfocus --sync "$box" key Return
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "the change was not restored"
wait_for_splash_to_go
window="$(find_window "$vorn_pid" 'VORN v2.0 - SMITH.VRN')" || fail "no window after the restore"
press ctrl+s
for _ in $(seq 100); do [ -n "$(recovery_copies)" ] || break; sleep 0.1; done
[ -z "$(recovery_copies)" ] || fail "a recovery copy stayed after the save"
press alt+x 2>/dev/null || true
wait_for_end Alt+X
[ "$(head -c 25 "$patient" | tail -c 5)" = "Brown" ] || fail "the restored change was not saved"
echo "1 passed, 0 failed"
