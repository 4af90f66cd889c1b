#!/usr/bin/env bash
# Installs what VORN needs on Debian 12 or 13, configures the build folder once
# and builds incrementally. Sourced by run.sh and test.sh.
set -euo pipefail

VORN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VORN_BUILD="${VORN_BUILD:-$VORN_ROOT/build}"

VORN_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libwayland-dev
  libgtest-dev libgmock-dev librapidcheck-dev libbenchmark-dev libfreetype-dev
  fonts-liberation fonts-wqy-microhei xvfb xauth xdotool hyperfine x11-utils imagemagick openbox poppler-utils dpkg-dev file
  libssl-dev man-db groff-base bash-completion shared-mime-info desktop-file-utils
  libcups2-dev cups cups-bsd cups-client printer-driver-cups-pdf acl
  weston qt6-wayland appstream lintian
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  nodejs npm # the tests' FHIR validator (tests/fhir), from the npm registry; never the program's
)

# The sanitizer run's clang and its runtime, whose package carries the
# release's clang version: 14 on Debian 12, 19 on Debian 13.
vorn_clang_version() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  case "$codename" in
    bookworm) echo 14 ;;
    *) echo 19 ;;
  esac
}
VORN_SANITIZER_PACKAGES=(clang "libclang-rt-$(vorn_clang_version)-dev")

# The names that installed packages provide besides their own: a Node.js from
# outside Debian (NodeSource's) bundles npm, provides it and conflicts with
# Debian's npm, which would take that Node.js away.
vorn_provided_packages() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ { n = split($2, names, ", "); for (i = 1; i <= n; i++) { sub(/ .*/, "", names[i]); print names[i] } }'
}

vorn_missing_packages() {
  local missing=() provided
  provided="$(vorn_provided_packages)"
  for package in "${VORN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      grep -qxF "$package" <<<"$provided" || missing+=("$package")
  done
  echo "${missing[@]:-}"
}

vorn_install_packages() {
  local missing
  missing="$(vorn_missing_packages)"
  [ -n "$missing" ] || return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then
      sudo="sudo"
    else
      echo "VORN needs these Debian packages: $missing" >&2
      echo "Install them as root: apt-get install $missing" >&2
      exit 1
    fi
  fi
  echo "Installing: $missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# vorn_build [DIR [CMAKE_ARGS...]]: configures DIR once, then builds it
# incrementally: every target, or only those named in VORN_TARGETS.
vorn_build() {
  local dir="${1:-$VORN_BUILD}"
  [ $# -gt 0 ] && shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$VORN_ROOT" -B "$dir" -G Ninja "$@"
  fi
  # shellcheck disable=SC2086
  cmake --build "$dir" ${VORN_TARGETS:+--target $VORN_TARGETS}
}

vorn_install_packages
