#!/usr/bin/env bash
# Builds VORN (installing what is missing) and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
vorn_build
ctest --test-dir "$VORN_BUILD" --output-on-failure -j "$(nproc)"
