#!/usr/bin/env bash
# vorn --help and --version answer in a terminal and end, with no display to
# open and no lock to take.
# Usage: information-options.sh BUILD_DIR
set -euo pipefail
vorn="$1/vorn"
fail() {
  echo "FAILED: $*"
  exit 1
}
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=/nonexistent timeout 20 "$vorn" "$@"; }
version="$(run --version)" || fail "--version ended with $?"
[[ "$version" =~ ^vorn\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed \"$version\""
for option in --help -h; do
  help="$(run "$option")" || fail "$option ended with $?"
  grep -q '^Usage: vorn \[FILE.VRN\]$' <<<"$help" || fail "$option printed no usage: $help"
  grep -q -- '--version' <<<"$help" || fail "$option does not name --version"
  # Every key, as Help > Keys lists them.
  for key in 'Ctrl+Shift+S' 'A to G' 'Space' 'Alt+N, Alt+P' 'Ctrl+L or Alt+L' 'Ctrl+1 to Ctrl+4'; do
    grep -qF -- "$key" <<<"$help" || fail "$option does not list $key"
  done
done
echo "1 passed, 0 failed"
