#!/usr/bin/env bash
# Runs the README's vorn-cli examples word for word, as a newcomer would: from
# a project folder whose build/ is the build under test, in an empty home.
# Usage: readme-examples.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
readme="$1/README.md"
build="$(cd "$2" && pwd)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir "$root/project" "$root/home"
ln -s "$build" "$root/project/build"

# The first sh block after the "## vorn-cli" heading.
awk '/^## vorn-cli/ { section = 1 } section && /^```sh$/ { inside = 1; next }
     inside && /^```$/ { exit } inside { print }' "$readme" >"$root/examples.sh"
[ -s "$root/examples.sh" ] || { echo "no examples found in the README"; exit 1; }

# Every vorn-cli line in any of the README's code blocks is one of those run here.
awk '/^```/ { inside = !inside; next } inside && /^vorn-cli / { print }' "$readme" | while IFS= read -r line; do
  grep -qxF -- "$line" "$root/examples.sh" || { echo "README example not run by this test: $line"; exit 1; }
done

(cd "$root/project" && env -i HOME="$root/home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} bash -euo pipefail "$root/examples.sh" >"$root/out" 2>&1) ||
  { cat "$root/out"; echo "a README example failed"; exit 1; }

samples="$root/home/vorn-samples"
[ "$(wc -l <"$samples/scores.csv")" -eq 6 ] || { echo "scores.csv is not a header and five rows"; exit 1; }
[ "$(wc -l <"$samples/shared.csv")" -eq 6 ] && ! grep -q Avery "$samples/shared.csv" ||
  { echo "shared.csv names a patient"; exit 1; }
cmp "$samples/Avery.VRN" "$samples/Avery-copy.VRN"
head -n 1 "$samples/visits.csv" | grep -q "^file,test_date,global_mean,.*,pi_change$" &&
  [ "$(cut -d, -f1 "$samples/visits.csv" | tail -n +2 | tr '\n' ' ')" = "Avery-fitting.VRN Avery.VRN " ] ||
  { echo "visits.csv is not Avery's two visits in order"; cat "$samples/visits.csv"; exit 1; }
for pdf in Avery.pdf Avery-2.pdf audit.pdf; do head -c 5 "$samples/$pdf" | grep -q '%PDF-' || { echo "no $pdf"; exit 1; }; done
grep -q '"resourceType": "Bundle"' "$samples/clinic.json" || { echo "clinic.json is no bundle"; exit 1; }
grep -q "^Usage: vorn-cli score" "$root/out" || { echo "help score printed nothing"; exit 1; }
echo "README examples ok"
