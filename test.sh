#!/usr/bin/env bash
# Builds VORN (installing what is missing) and runs every test. In CI (CI set),
# or with VORN_SANITIZE=1, the whole suite then runs again built with clang's
# AddressSanitizer and UndefinedBehaviorSanitizer, fuzzers included.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
# In CI a warning of GCC (Debian 12's, and Debian 13's through
# scripts/test-on-debian13.sh) fails the build.
vorn_build "$VORN_BUILD" ${CI:+-DVORN_WARNINGS_AS_ERRORS=ON}
ctest --test-dir "$VORN_BUILD" --output-on-failure -j "$(nproc)"

if [ -n "${CI:-}" ] || [ "${VORN_SANITIZE:-0}" = 1 ]; then
  VORN_PACKAGES+=("${VORN_SANITIZER_PACKAGES[@]}")
  vorn_install_packages
  CXX=clang++ vorn_build "$VORN_ROOT/build-sanitize" -DVORN_SANITIZE=ON -DVORN_BUILD_FUZZERS=ON \
    -DVORN_BUILD_BENCHMARKS=OFF -DVORN_FUZZ_SECONDS="${VORN_FUZZ_SECONDS:-60}"
  LSAN_OPTIONS="suppressions=$VORN_ROOT/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$VORN_ROOT/build-sanitize" --output-on-failure -j "$(nproc)"
fi
