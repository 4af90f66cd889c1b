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
done
echo "1 passed, 0 failed"
