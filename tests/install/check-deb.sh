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
for file in ./usr/bin/vorn ./usr/bin/vorn-cli ./usr/share/applications/org.vorn.vorn.desktop \
  ./usr/share/mime/packages/vorn.xml ./usr/share/icons/hicolor/scalable/apps/vorn.svg \
  ./usr/share/man/man1/vorn.1.gz ./usr/share/man/man1/vorn-cli.1.gz \
  ./usr/share/bash-completion/completions/vorn-cli ./usr/share/metainfo/org.vorn.vorn.metainfo.xml \
  ./usr/share/doc/vorn/copyright ./usr/share/doc/vorn/changelog.gz; do
  grep -q " $file\$" <<<"$contents" || { echo "package lacks $file"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libqt6printsupport6 libc6 fonts-liberation; do
  grep -q "$needed" <<<"$depends" || { echo "package does not depend on $needed: $depends"; exit 1; }
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -q qt6-wayland <<<"$recommends" || { echo "package does not recommend qt6-wayland: $recommends"; exit 1; }
grep -q 'fonts-noto-cjk | fonts-wqy-microhei' <<<"$recommends" || { echo "package does not recommend a CJK font: $recommends"; exit 1; }
version="$(dpkg-deb -f "$deb" Version)"
root="$out/root"
dpkg-deb -x "$deb" "$root"

# AppStream: the metainfo validates, and names the desktop entry by its own id
# and this release. Debian 12's AppStream knows only developer_name; 1.0 calls
# it deprecated (an info) and still reads it, so that one note is let through.
metainfo="$root/usr/share/metainfo/org.vorn.vorn.metainfo.xml"
# Every note fails but these, each for its reason (appstreamcli's exit status
# counts warnings too, so the notes themselves decide):
#   developer-name-tag-deprecated  AppStream 1.0 (Debian 13) prefers <developer>,
#                                  which 0.16 (Debian 12) does not know
#   developer-info-missing         the same, seen from the other side
#   url-homepage-missing           VORN has no web page yet
validation="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" || true
grep -qE '^[EWIP]: |Validation (was successful|failed)' <<<"$validation" ||
  { echo "appstreamcli validate said nothing it could be judged by: $validation"; exit 1; }
notes="$(grep -E '^[EWIP]: ' <<<"$validation" |
  grep -vE '^I: [^ ]+ developer-name-tag-deprecated( |$)|^I: [^ ]+ developer-info-missing( |$)|^W: [^ ]+ url-homepage-missing( |$)' ||
  true)"
[ -z "$notes" ] || { echo "appstreamcli validate: $notes"; exit 1; }
id="$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")"
[ -e "$root/usr/share/applications/$id.desktop" ] || { echo "no desktop entry named after the metainfo id $id"; exit 1; }
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  { echo "metainfo does not launch $id.desktop"; exit 1; }
release="$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$metainfo" | head -n1)"
[ "${release% *}" = "$version" ] || { echo "metainfo's latest release is not $version: $release"; exit 1; }

# The copyright is machine-readable, and the changelog's latest entry is this
# version on the metainfo's release date.
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/vorn/copyright" || { echo "copyright is not in the machine-readable format"; exit 1; }
gunzip -c "$root/usr/share/doc/vorn/changelog.gz" >"$out/changelog"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] || { echo "changelog's latest entry is not $version"; exit 1; }
changelog_date="$(date -u -d "$(dpkg-parsechangelog -l "$out/changelog" -S Date)" +%F)"
[ "$changelog_date" = "${release#* }" ] ||
  { echo "changelog dated $changelog_date, metainfo's release $release"; exit 1; }

# Compressed files carry no name and no time, so the same tree gives the same package.
while IFS= read -r gz; do
  read -r _ _ _ flags t1 t2 t3 t4 < <(od -An -tu1 -N8 "$gz")
  [ $((flags & 8)) -eq 0 ] && [ $((t1 | t2 | t3 | t4)) -eq 0 ] || { echo "$gz keeps a name or time"; exit 1; }
done < <(find "$root" -name '*.gz')

# Lintian finds nothing left but these, each for its reason:
#  binary-has-unneeded-section: cpack strips with plain strip, which keeps the compiler's .comment note.
#  hardening-no-bindnow, hardening-no-fortify-functions: the build's compiler and linker flags are
#    its own, not dpkg-buildflags'; hardening them is a change to the whole build, not to the package.
#  appstream-metadata-validation-failed: Debian 13's lintian runs the validation above, which warns
#    there that VORN has no homepage yet; the test holds every other note of it against the package.
#    Debian 12's lintian has no such tag (and refuses to suppress one it does not know): filtered.
findings="$(lintian --display-info --pedantic \
  --suppress-tags binary-has-unneeded-section,hardening-no-bindnow,hardening-no-fortify-functions \
  "$deb" 2>"$out/lintian.log")" ||
  { echo "lintian failed: $findings"; cat "$out/lintian.log"; exit 1; }
findings="$(grep -v ' appstream-metadata-validation-failed ' <<<"$findings" || true)"
[ -z "$findings" ] || { echo "lintian: $findings"; exit 1; }

# The README's install command names the package where cpack leaves it.
readme="$(dirname "$0")/../../README.md"
grep -qF "apt-get install ./build/$(basename "$deb")" "$readme" || { echo "README does not install $(basename "$deb")"; exit 1; }
echo "package ok: $(basename "$deb")"
