#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop="$prefix/share/applications/org.vorn.vorn.desktop"
for file in bin/vorn bin/vorn-cli share/applications/org.vorn.vorn.desktop share/mime/packages/vorn.xml \
  share/icons/hicolor/scalable/apps/vorn.svg share/man/man1/vorn.1.gz share/man/man1/vorn-cli.1.gz \
  share/bash-completion/completions/vorn-cli share/metainfo/org.vorn.vorn.metainfo.xml; do
  [ -e "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
grep -qx 'Exec=vorn %f' "$desktop" || { echo "desktop entry does not pass the file"; exit 1; }
grep -q 'MimeType=application/x-vorn-patient;' "$desktop"
grep -q 'pattern="\*.VRN"' "$prefix/share/mime/packages/vorn.xml"
grep -q 'pattern="\*.vrn"' "$prefix/share/mime/packages/vorn.xml"
# Hints count too: one about two main categories means menus list VORN twice.
complaints="$(desktop-file-validate "$desktop" 2>&1)" || true
[ -z "$complaints" ] || { echo "desktop-file-validate: $complaints"; exit 1; }
"$prefix/bin/vorn-cli" --version >/dev/null
"$(dirname "$0")/check-man-pages.sh" "$prefix/share/man/man1/vorn.1.gz" "$prefix/share/man/man1/vorn-cli.1.gz"
"$(dirname "$0")/check-completion.sh" "$prefix"
# What the README runs after installing, so that a double-click opens a patient file.
update-mime-database "$prefix/share/mime" >/dev/null 2>&1
[ -e "$prefix/share/mime/application/x-vorn-patient.xml" ] || { echo "file type not registered"; exit 1; }
update-desktop-database "$prefix/share/applications"
grep -q 'application/x-vorn-patient=org.vorn.vorn.desktop' "$prefix/share/applications/mimeinfo.cache" ||
  { echo "desktop entry not registered for the file type"; exit 1; }
echo "install layout ok"
