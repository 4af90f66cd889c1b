#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks its contents and
# dependencies. Usage: check-deb.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/vorn_*_amd64.deb)"
[ "$(basename "$deb")" = "vorn_$(dpkg-deb -f "$deb" Version)_amd64.deb" ] || { echo "odd package name $deb"; exit 1; }
contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/vorn ./usr/bin/vorn-cli ./usr/share/applications/vorn.desktop \
  ./usr/share/mime/packages/vorn.xml ./usr/share/icons/hicolor/scalable/apps/vorn.svg \
  ./usr/share/man/man1/vorn.1.gz ./usr/share/man/man1/vorn-cli.1.gz \
  ./usr/share/bash-completion/completions/vorn-cli; do
  grep -q " $file\$" <<<"$contents" || { echo "package lacks $file"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libqt6printsupport6 libc6 fonts-liberation; do
  grep -q "$needed" <<<"$depends" || { echo "package does not depend on $needed: $depends"; exit 1; }
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -q qt6-wayland <<<"$recommends" || { echo "package does not recommend qt6-wayland: $recommends"; exit 1; }
grep -q 'fonts-noto-cjk | fonts-wqy-microhei' <<<"$recommends" || { echo "package does not recommend a CJK font: $recommends"; exit 1; }
# The README's install command names the package where cpack leaves it.
readme="$(dirname "$0")/../../README.md"
grep -qF "apt-get install ./build/$(basename "$deb")" "$readme" || { echo "README does not install $(basename "$deb")"; exit 1; }
echo "package ok: $(basename "$deb")"
