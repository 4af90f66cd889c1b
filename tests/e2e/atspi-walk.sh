#!/usr/bin/env bash
# The real program's accessibility tree as a screen reader reads it, over
# AT-SPI: in a D-Bus session of its own (and so an accessibility bus of its
# own), on a virtual X display of its own, VORN opens a sample patient and
# atspi_walk.py walks each page, the About box and the print preview.
# Ends with 77 (skipped) only where AT-SPI cannot run on this machine.
# Usage: atspi-walk.sh BUILD_DIR [--dump]
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
skip() {
  echo "SKIPPED: $*"
  exit 77
}
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null ||
    skip "$tool is not installed (apt-get install xvfb xdotool dbus-daemon at-spi2-core python3-pyatspi)"
done
# The AT-SPI bindings are Debian's: a Python of another make on the PATH may not see them.
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import pyatspi' 2>/dev/null; then
    python="$candidate"
    break
  fi
done
[ -n "$python" ] || skip "no Python 3 with the AT-SPI bindings (apt-get install python3-pyatspi gir1.2-atspi-2.0)"

work="$(mktemp -d)"
# What the walk said, less the buses' own chatter, once.
said() {
  [ -f "$work/walk.log" ] || return 0
  grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
    -e 'SpiRegistry daemon is running' -e 'X connection to .* broken' "$work/walk.log" || true
  rm -f "$work/walk.log"
}
cleanup() {
  # The walk's session: the walk, VORN, the bus and what the bus started.
  [ -n "${session:-}" ] && kill -- -"$session" 2>/dev/null
  said
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${VORN_E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# shellcheck source=tests/e2e/x11-session.sh
source "$here/x11-session.sh"
start_xvfb 1280x1024
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
# Nothing of a desktop session this may run in: its buses are not this test's.
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
"$build/vorn-cli" sample "$work/samples" >/dev/null || fail "vorn-cli sample failed"

cd "$work"
# A session of its own, so that all it starts can be ended together.
status=0
setsid dbus-run-session -- "$python" -u "$here/atspi_walk.py" "$build/vorn" "$work/samples/Avery.VRN" \
  "$work/vorn.log" "${@:2}" >"$work/walk.log" 2>&1 &
session=$!
wait "$session" || status=$?
said
[ "$status" = 0 ] && echo "1 passed, 0 failed"
exit "$status"
