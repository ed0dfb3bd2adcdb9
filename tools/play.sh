#!/usr/bin/env bash
# Starts the game from the release build on the bundled demo data.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
game="$top/build/release/Source/korvane"
if [ ! -x "$game" ]; then
  echo "The game is not built yet: the engine is still being written, the game comes later." >&2
  exit 1
fi
exec "$game" "$@"
