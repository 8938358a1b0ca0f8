#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks to build and run the program;
# with --tests, also what the tests and benchmarks need. Quick and silent when everything is
# already there.
#
# Usage: scripts/setup.sh [--tests]
set -euo pipefail

# To build and run the program.
program_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland
  libmpg123-dev libtag1-dev libpulse-dev
  librsvg2-bin
  fonts-wqy-microhei
)

# To run the tests (fixtures, X server, sound server, packaging checks) and the benchmarks.
test_packages=(
  googletest libgtest-dev
  libqt6svg6 x11-apps
  mpg123 lame sox ffmpeg
  pulseaudio pulseaudio-utils
  pipewire pipewire-pulse wireplumber dbus dbus-daemon
  xvfb xauth xdotool
  libx11-dev strace linux-libc-dev
  desktop-file-utils appstream dpkg-dev file lintian
  weston
)

packages=("${program_packages[@]}")
case ${1:-} in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
