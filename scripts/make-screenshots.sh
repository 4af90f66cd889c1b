#!/usr/bin/env bash
# Remakes the README's pictures from sample patients that vorn-cli writes:
# the four pages of the real program under a virtual display, and a report
# page. Usage: scripts/make-screenshots.sh [BUILD_DIR]   (writes docs/images/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/setup.sh"
VORN_PACKAGES+=(imagemagick)
vorn_install_packages
build="$(cd "${1:-$VORN_BUILD}" && pwd)"
out="$root/docs/images"
mkdir -p "$out"
width=1600 height=900

work="$(mktemp -d)"
cleanup() {
  [ -n "${vorn_pid:-}" ] && kill "$vorn_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for n in $(seq 150 250); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 0.5
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
unset QT_QPA_PLATFORM
cd "$work"
"$build/vorn-cli" sample "$work" >/dev/null

"$build/vorn" "$work/Avery.VRN" >/dev/null 2>&1 &
vorn_pid=$!
window="$(xdotool search --sync --onlyvisible --name 'VORN v2.0 - AVERY.VRN' | head -n 1)"
sleep 2  # the splash goes
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.6
}
shot() { import -window root "$out/$1.png"; }
toolbar=34
shot demographics
click 137 "$toolbar"
shot data-entry
click 162 "$toolbar"
shot questionnaire
click 187 "$toolbar"
for patient in Brook Carter Dale; do
  click $((width - 56)) 329  # Import
  xdotool type --delay 5 "$work/$patient.VRN"
  xdotool key Return
  sleep 0.6
done
shot graphs-scores
click $((width - 56)) 423  # View Items
shot graphs-items
kill "$vorn_pid"
vorn_pid=""

"$build/vorn-cli" report "$work/Avery.VRN" --compare "$work/Brook.VRN" --compare "$work/Carter.VRN" \
  --compare "$work/Dale.VRN" --page-size A4 -o "$work/report.pdf"
pdftoppm -png -r 80 -singlefile "$work/report.pdf" "$out/report"
ls "$out"
