#!/usr/bin/env bash
# Installs with apt-get whatever of the build, run and test packages is missing (Debian 12).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libpulse-dev libpipewire-0.3-dev libsndfile1-dev libsoxr-dev libmp3lame-dev
  libliquid-dev libfftw3-dev
  libespeak-ng-dev espeak-ng-data
  libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev
  libbenchmark-dev
  fonts-dejavu-core
  pulseaudio pulseaudio-utils
  xvfb xauth x11-utils libxtst-dev time imagemagick sox
  desktop-file-utils appstream man-db file dpkg-dev
  pipewire pipewire-pulse wireplumber dbus-daemon
  openbox at-spi2-core python3-pyatspi
  hunspell hunspell-ru hunspell-en-us
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
