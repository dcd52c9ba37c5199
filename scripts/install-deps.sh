#!/usr/bin/env bash
# Installs the Debian packages Frameweld needs to build, run and test.
# Idempotent: packages already present are left alone, apt is asked only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  zlib1g-dev liblzma-dev libjpeg62-turbo-dev
  libgif-dev ffmpeg imagemagick gifsicle
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-tidy libclang-rt-14-dev python3
  xvfb xauth fonts-dejavu-core xdotool optipng
  desktop-file-utils man-db dpkg-dev fakeroot
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
