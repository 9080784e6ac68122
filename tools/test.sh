#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests twice (release, and
# debug with AddressSanitizer and UndefinedBehaviorSanitizer), runs every test
# in both, builds the Debian package and checks it unpacked (package-check.sh),
# then builds the browser game and plays it in Debian's chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)
for preset in release debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
JOBS=8 tools/package-check.sh
tools/web-test.sh
