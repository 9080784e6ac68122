#!/usr/bin/env bash
# Builds the Debian package: a release build installed under /usr, packed by
# CPack into build/vornick_<version>_<arch>.deb (the path is printed last).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package
out=build/pkg
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVORNICK_TESTS=OFF >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}"
rm -f "$out"/vornick_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
deb=$(ls "$out"/vornick_*.deb)
cp "$deb" build/
echo "build/$(basename "$deb")"
