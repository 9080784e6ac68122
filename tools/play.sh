#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go
# to the game (for example --window 720x1280 or --mute).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target vornick -j "${JOBS:-$(nproc)}"
exec build/release/vornick "$@"
