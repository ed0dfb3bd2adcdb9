#!/usr/bin/env bash
# Installs the Debian packages the project needs: those for building and playing the game, and
# those only a developer needs for the tests, benchmarks and fuzzing. Add a package to the list it
# belongs to when the code starts to need it.
set -euo pipefail

# Building and playing the game.
play=(
  build-essential cmake ninja-build ccache pkg-config
  libboost-dev zlib1g-dev libminizip-dev libtinyxml-dev libpng-dev libjpeg-dev
  libogg-dev libtheora-dev libvorbis-dev libsdl2-dev libx11-dev libxss-dev
  # what the demo's content tools draw, render and speak with
  libcairo2-dev libfreetype-dev fonts-dejavu-core libespeak-ng-dev
)

# Tests, benchmarks and fuzzing.
develop=(
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzz preset and the clang build
  clang libclang-rt-14-dev
  # peers of the benchmarks
  lua5.4 liblua5.4-dev unzip
  # end-to-end tests of the real window
  xvfb xauth xdotool imagemagick xfonts-base x11-utils
  # the sources from which a test compiles a locale with a decimal comma
  locales
)

# "--play" installs only what playing needs.
packages=("${play[@]}")
[ "${1:-}" = "--play" ] || packages+=("${develop[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Root runs apt-get itself; anyone else through sudo, where the machine has it.
run=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages; as root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  run=(sudo "${run[@]}")
fi
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
