#!/usr/bin/env bash
# Installs the FHIR R4 validator that the bundle test runs (@medplum/core with
# the R4 definitions it reads, at the versions the lock file pins) from the npm
# registry into the build folder, with Debian's nodejs and npm. Only the tests
# use it: the program itself never needs Node.js.
# Usage: install-validator.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1/tests/fhir"
dir="$2/fhir-validator"

for tool in node npm; do
  command -v "$tool" >/dev/null ||
    { echo "no $tool: install Debian's nodejs and npm (scripts/setup.sh does)"; exit 1; }
done

# An install of the same lock file is kept, so that later runs need no network.
if cmp -s "$source_dir/package-lock.json" "$dir/package-lock.json" && [ -d "$dir/node_modules/@medplum/core" ]; then
  echo "FHIR validator already installed"
  exit 0
fi
rm -rf "$dir"
mkdir -p "$dir"
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$dir/"
if ! (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts); then
  rm -rf "$dir/node_modules"
  echo "could not install the FHIR validator from the npm registry (is it reachable?)"
  exit 1
fi
echo "FHIR validator installed"
