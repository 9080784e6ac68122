#!/bin/sh
# Rewrites the golden screenshots in tests/golden/ from the current scene and
# drawing code. Look at every changed PNG before committing it.
# Usage: tools/regen-goldens.sh [build dir, default build/release]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
cmake --build "$build" --target vornick_desktop_tests -j "${JOBS:-$(nproc)}"
VORNICK_REGEN_GOLDENS=1 "$build/tests/desktop/vornick_desktop_tests" --gtest_filter='Scene/Goldens.*'
git -C "$root" status --short tests/golden
