#!/usr/bin/env bash
# Builds VORN (installing what is missing) and starts it: ./run.sh [FILE.VRN]
# VORN keeps its settings file (VORN2.INI) in the folder it starts in, so it
# starts in the build folder's run/, not in the source tree; a file named on
# the command line is found from where run.sh was called.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
# The program and its command-line tool only; ./test.sh builds the tests,
# benchmarks and fuzzers' seeds.
VORN_TARGETS="vorn vorn-cli" vorn_build
args=()
for arg in "$@"; do
  if [[ "$arg" != -* && -e "$arg" ]]; then args+=("$(realpath -- "$arg")"); else args+=("$arg"); fi
done
mkdir -p "$VORN_BUILD/run"
cd "$VORN_BUILD/run"
if [ -x "$VORN_BUILD/vorn" ]; then
  exec "$VORN_BUILD/vorn" "${args[@]}"
fi
exec "$VORN_BUILD/vorn-cli" --help
