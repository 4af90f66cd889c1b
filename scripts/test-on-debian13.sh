#!/usr/bin/env bash
# Runs the whole test suite on Debian 13 ("trixie", Qt 6.8) from this machine:
# makes a trixie system with debootstrap from Debian's own archive in
# .debian13/ (once; later runs reuse it), copies the source tree into it and
# runs ./test.sh there. Needs root (or sudo) for debootstrap, mount and chroot.
# Environment: VORN_DEBIAN13_DIR (where the system goes), VORN_DEBIAN_MIRROR
# (the archive; by default the one this machine's apt uses), CI and
# VORN_SANITIZE (passed on to ./test.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${VORN_DEBIAN13_DIR:-$root/.debian13}"

# The Debian archive this machine's apt takes its packages from (not its
# security archive), from the deb822 sources or the one-line list; one that
# names Debian first.
apt_archive() {
  local uris
  uris="$({
    grep -h -E '^[[:space:]]*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}'
    grep -h -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list 2>/dev/null | sed 's/\[[^]]*\]//' | awk '{print $2}'
  } | grep -v -e '-security' -e '^$' || true)"
  { grep -i debian <<<"$uris" || true; echo "$uris"; } | grep -v '^$' | head -n 1
}
mirror="${VORN_DEBIAN_MIRROR:-$(apt_archive)}"
[ -n "$mirror" ] || { echo "no Debian archive in this machine's apt sources: set VORN_DEBIAN_MIRROR" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "test-on-debian13.sh must run as root (debootstrap, chroot)" >&2; exit 1; }
  exec sudo --preserve-env=VORN_DEBIAN13_DIR,VORN_DEBIAN_MIRROR,CI,VORN_SANITIZE,VORN_FUZZ_SECONDS "$0" "$@"
fi
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# Nothing of this machine stays mounted inside from a run that was killed.
mounts_inside() { findmnt -rn -o TARGET | awk -v d="$dir" '$0 == d || index($0, d "/") == 1' | sort -r; }
while read -r target; do umount -l "$target" 2>/dev/null || true; done < <(mounts_inside)
if [ -n "$(mounts_inside)" ]; then
  echo "still mounted under $dir; unmount it first" >&2
  exit 1
fi

if [ ! -x "$dir/usr/bin/apt-get" ] || [ ! -f "$dir/.vorn-ready" ]; then
  rm -rf --one-file-system "$dir"
  debootstrap --variant=minbase trixie "$dir" "$mirror"
  # Services that packages would start (cups) stay off: the tests start their own.
  printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
  chmod +x "$dir/usr/sbin/policy-rc.d"
  touch "$dir/.vorn-ready"
fi
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# The certificate authorities this machine adds to Debian's own (a proxy's,
# say), so that the tests' npm reaches its registry from inside as from here.
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$dir/usr/local/share/ca-certificates"
  cp -a /usr/local/share/ca-certificates/. "$dir/usr/local/share/ca-certificates/"
fi

# The source as git sees it (tracked and new files, nothing ignored), over a
# fresh copy; the build folders inside stay, so later runs build incrementally
# (through ccache: the copies are dated now, since a file's own date may be
# older than what an earlier run built from another version of it).
mkdir -p "$dir/vorn"
find "$dir/vorn" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
git -C "$root" ls-files -z -co --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$root/$file" ] && printf '%s\0' "$file"; done |
  tar -C "$root" --null -T - -cf - | tar -C "$dir/vorn" -m -xf -

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mount_in() { # type-or-bind source target
  mkdir -p "$dir/$3"
  if [ "$1" = bind ]; then mount --rbind "$2" "$dir/$3" && mount --make-rslave "$dir/$3"; else mount -t "$1" "$2" "$dir/$3"; fi
  mounted+=("$dir/$3")
}
# The system's root a mount point of its own, so that the print tests can
# make the private mount namespace their print service runs in.
mount --bind "$dir" "$dir"
mounted+=("$dir")
mount_in proc proc proc
mount_in bind /sys sys
mount_in bind /dev dev
mount_in tmpfs tmpfs dev/shm
mount_in tmpfs tmpfs tmp

chroot "$dir" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin HOME=/root \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} ${VORN_SANITIZE:+VORN_SANITIZE="$VORN_SANITIZE"} \
  ${VORN_FUZZ_SECONDS:+VORN_FUZZ_SECONDS="$VORN_FUZZ_SECONDS"} /bin/bash -c '{ ! command -v update-ca-certificates >/dev/null || update-ca-certificates >/dev/null; } && cd /vorn && ./test.sh'
