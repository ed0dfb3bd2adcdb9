#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and plays with. This is the one list:
# add a package here when the code starts to need it.
set -euo pipefail

packages=(
  # compiler tools
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the engine calls
  libboost-dev zlib1g-dev libminizip-dev libtinyxml-dev libpng-dev libjpeg-dev
  libogg-dev libtheora-dev libvorbis-dev libsdl2-dev
  # peers of the benchmarks
  lua5.4 liblua5.4-dev unzip
  # end-to-end tests of the real window
  xvfb xauth xdotool imagemagick xfonts-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
