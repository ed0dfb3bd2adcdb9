#!/usr/bin/env bash
# Starts the game from the release build on the bundled demo's data folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
game="$top/build/release/Source/korvane"
data="$top/build/release/demo/data"
if [ ! -x "$game" ]; then
  echo "The game is not built yet: cmake --preset release && cmake --build --preset release" >&2
  exit 1
fi
if [ ! -d "$data/_datapaks" ] && [ ! -d "$data/_datadirs" ]; then
  echo "The demo's data folder $data is not built yet." >&2
  exit 1
fi
exec "$game" -ard="$data" "$@"
