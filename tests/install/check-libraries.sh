#!/usr/bin/env bash
# vorn and vorn-cli load no network library: the one-copy channel is a plain
# local socket of the system's, and Qt's network library would bring the
# Kerberos, GSSAPI and proxy libraries into every session's start and memory.
# Usage: check-libraries.sh BUILD_DIR
set -euo pipefail
failed=0
for program in vorn vorn-cli; do
  libraries="$(ldd "$1/$program")" || { echo "FAILED: ldd cannot read $program"; exit 1; }
  if found="$(grep -E 'libQt6Network|libkrb5|libgssapi|libproxy' <<<"$libraries")"; then
    echo "FAILED: $program loads a network library:"
    echo "$found"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "2 passed, 0 failed"
exit "$failed"
