#!/usr/bin/env bash
# Renders each manual page as man does, with every groff warning turned on;
# any warning fails. Usage: check-man-pages.sh PAGE...
set -euo pipefail
for page in "$@"; do
  out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$out" ] || { echo "$page: $out"; exit 1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "^SEE ALSO" || { echo "$page: renders empty"; exit 1; }
done
