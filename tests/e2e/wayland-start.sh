#!/usr/bin/env bash
# VORN under a Wayland compositor: weston's headless back end, with its
# desktop shell's panel at the top, or with no panel. Starts with a patient
# file and checks that the connection survives the maximised window (whose
# size the compositor gives), that the window takes the compositor's work area
# (with no panel, the whole output, which VORN assumed already), that the
# demographics page and the splash are on the screen, that a later start
# hands over to the running copy and leaves it running, that the splash
# goes, and that the Load dialog opens and closes again with VORN still running.
# weston's headless back end has no input devices (no seat at all): the Load
# dialog is chosen and closed over AT-SPI, and keys, clicks, the keyboard lock
# and the compositor's close request are left to the X11 tests.
# Usage: wayland-start.sh BUILD_DIR [nopanel]
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
panel="${2:-top}"
for tool in weston weston-screenshooter convert; do
  command -v "$tool" >/dev/null ||
    { echo "SKIPPED: $tool is not installed (apt-get install weston qt6-wayland imagemagick)"; exit 0; }
done
plugins="$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
  echo /usr/lib/x86_64-linux-gnu/qt6/plugins)"
[ -e "$plugins/platforms/libqwayland-generic.so" ] ||
  { echo "SKIPPED: Qt's Wayland plug-in is not installed (apt-get install qt6-wayland)"; exit 0; }

work="$(mktemp -d)"
cleanup() {
  [ -n "${vorn_pid:-}" ] && kill "$vorn_pid" 2>/dev/null || true
  # The dialog's D-Bus session: the AT-SPI script, VORN, the buses.
  [ -n "${session:-}" ] && kill -- -"$session" 2>/dev/null || true
  [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null || true
  [ -n "${VORN_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED (under Wayland): $*"
  echo "VORN said: $(cat "$work/vorn.log" 2>/dev/null)"
  echo "weston said: $(tail -n 20 "$work/weston.log")"
  exit 1
}

mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
unset DISPLAY
width=1280 height=800
# No panel, or an opaque one of a colour of its own, so that a screenshot tells
# when it is up.
mkdir -p "$XDG_CONFIG_HOME"
if [ "$panel" = nopanel ]; then
  printf '[shell]\npanel-position=none\n' >"$XDG_CONFIG_HOME/weston.ini"
else
  printf '[shell]\npanel-color=0xff503c78\n' >"$XDG_CONFIG_HOME/weston.ini"
fi
# How many pixels of the output have the colour R,G,B.
pixels_of() { # shot r g b
  convert "$1" -format %c histogram:info:- | awk -v c="($2,$3,$4)" '$2 == c {sub(":", "", $1); n += $1} END {print n + 0}'
}
screenshot() { # name
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
  mv "$work"/wayland-screenshot-*.png "$work/$1.png"
}

# --debug lets weston-screenshooter read the output back.
weston --backend=headless-backend.so --use-pixman --debug --socket=vorn-wayland --idle-time=0 \
  --width="$width" --height="$height" >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/vorn-wayland" ] && grep -q 'launching.*weston-desktop-shell' "$work/weston.log" && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/vorn-wayland" ] && kill -0 "$weston_pid" 2>/dev/null ||
  { echo "SKIPPED: weston cannot start: $(tail -n 5 "$work/weston.log")"; exit 0; }
export WAYLAND_DISPLAY=vorn-wayland QT_QPA_PLATFORM=wayland QT_LOGGING_RULES="vorn.window.info=true"
# weston's shell starts its panel some time after it is launched, and a window
# maximised before the panel is up is given the whole output (and is not made
# smaller when the panel comes): VORN starts once the panel is on the screen.
deadline=$((SECONDS + 30))
until [ "$panel" = nopanel ] || { screenshot panel && [ "$(pixels_of "$work/panel.png" 80 60 120)" -gt $((width * 16)) ]; }; do
  [ "$SECONDS" -lt "$deadline" ] || fail "weston's panel did not come"
  sleep 0.05
done

log_has() { grep -q "^vorn\.window: $1" "$work/vorn.log"; }
wait_for_log() { # pattern what
  local deadline=$((SECONDS + 30))
  until log_has "$1"; do
    kill -0 "$vorn_pid" 2>/dev/null || fail "VORN ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "$2"
    sleep 0.05
  done
}
patient="$work/smith.VRN"
{ printf 'QT'; head -c 774 /dev/zero; } >"$patient"
cd "$work"
"$build/vorn" "$patient" >"$work/vorn.log" 2>&1 &
vorn_pid=$!
wait_for_log "page shown: fmClientInfo$" "the demographics page did not show"
wait_for_log "work area from the compositor: " "the window did not take the size the compositor gave"
area="$(sed -n 's/^vorn\.window: work area from the compositor: //p' "$work/vorn.log" | tail -n 1)"
echo "output ${width}x$height; work area from the compositor $area"
# The whole width; the height less weston's panel, if it has one.
if [ "$panel" = nopanel ]; then
  [ "$area" = "${width}x$height" ] || fail "work area $area is not the whole output"
else
  [ "${area%x*}" = "$width" ] && [ "${area#*x}" -lt "$height" ] && [ "${area#*x}" -gt $((height / 2)) ] ||
    fail "work area $area is not the output less the panel"
fi

# On the screen, once drawn: the page's sky blue, and the splash's picture
# over it while the splash stands (1.5 s at the most once the main window is
# up). A screenshot counts against the splash only when it stood from before
# the screenshot until after it.
deadline=$((SECONDS + 30)) page=0 ear=0 seen=0 missed=0
while [ "$SECONDS" -lt "$deadline" ]; do
  log_has "splash gone" && before=0 || before=1
  screenshot start
  log_has "splash gone" && after=0 || after=1
  page="$(pixels_of "$work/start.png" 166 202 240)"
  ear="$(pixels_of "$work/start.png" 242 201 168)"
  [ "$page" -gt $((width * height / 4)) ] || continue
  if [ "$ear" -gt 1000 ]; then seen=1 && break; fi
  [ "$after" = 1 ] || break
  [ "$before" = 1 ] && missed=1 && break
done
[ "$page" -gt $((width * height / 4)) ] || fail "the demographics page is not on the screen ($page sky-blue pixels)"
if [ "$seen" = 1 ]; then
  echo "the splash stands over the page"
elif [ "$missed" = 1 ]; then
  fail "the splash is not on the screen while it stands ($ear pixels of its picture)"
else
  echo "the splash had gone before the page was drawn: not looked at"
fi

# A later start hands over to the running copy, which comes forward, and
# ends with 0; the first goes on.
status=0
timeout 60 "$build/vorn" >"$work/second.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the later start ended with $status: $(cat "$work/second.log")"
wait_for_log "brought forward by a later start" "the running copy was not brought forward"
! grep -q "page shown" "$work/second.log" || fail "the later start showed a page"

wait_for_log "splash gone" "the splash did not go"
kill -0 "$vorn_pid" || fail "VORN ended"
grep -q -i "protocol error" "$work/vorn.log" && fail "a protocol error"
kill "$vorn_pid"
wait "$vorn_pid" 2>/dev/null || true
vorn_pid=""

# The Load dialog, whose empty file name box draws its cursor, by a fresh
# start in a D-Bus session of its own (with its own accessibility bus), its
# log after the first's. The AT-SPI bindings are Debian's: a Python of another
# make on the PATH may not see them.
python=""
for candidate in python3 /usr/bin/python3; do
  "$candidate" -c 'import pyatspi' 2>/dev/null && python="$candidate" && break
done
if [ -z "$python" ] || ! command -v dbus-run-session >/dev/null; then
  echo "the Load dialog: not opened (apt-get install dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0)"
else
  status=0
  # -B: the module it shares with the screen-reader walk leaves no cache in the source tree.
  setsid dbus-run-session -- "$python" -B -u "$here/atspi_load_dialog.py" "$build/vorn" "$patient" \
    "$work/vorn.log" >"$work/dialog.log" 2>&1 &
  session=$!
  wait "$session" || status=$?
  session=""
  # Less the buses' chatter, and the bus refusing VORN's late answer to the
  # Load action, which the script asks for without waiting (Debian 13's bus).
  said="$(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
    -e 'SpiRegistry daemon is running' -e 'Rejected send message.*type="method_return"' "$work/dialog.log" || true)"
  case "$status" in
    0) echo "$said" ;;
    77) echo "the Load dialog: not opened: $said" ;;
    *) fail "the Load dialog: $said" ;;
  esac
  grep -q -i "protocol error" "$work/vorn.log" && fail "a protocol error"
fi
echo "1 passed, 0 failed"
