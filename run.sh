#!/usr/bin/env bash
# Builds VORN (installing what is missing) and starts it: ./run.sh [FILE.VRN]
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
vorn_build
if [ -x "$VORN_BUILD/vorn" ]; then
  exec "$VORN_BUILD/vorn" "$@"
fi
exec "$VORN_BUILD/vorn-cli" --help
