#!/usr/bin/env bash
# Builds the Debian package: a release build installed under /usr, packed by
# CPack into build/vornick_<version>_<arch>.deb (the path is printed last).
# The same sources give the same bytes: timestamps come from
# SOURCE_DATE_EPOCH (else the last commit, else the changelog's date), the
# compiler's flags are dpkg-buildflags' (hardening) and the binary names
# neither the source nor the build folder.
# PACKAGE_BUILD_DIR: the build folder (default build/pkg).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package
out=${PACKAGE_BUILD_DIR:-build/pkg}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog -l packaging/changelog -STimestamp)
fi
export SOURCE_DATE_EPOCH
# Debian's flags with every hardening feature; the source and build folders
# are mapped away from debugging information, __FILE__ and assertions.
src=$(pwd)
mkdir -p "$out"
build=$(cd "$out" && pwd)
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# (GCC applies the last matching map: the build folder lies inside the source.)
map="-ffile-prefix-map=$src=. -ffile-prefix-map=$build=."
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVORNICK_TESTS=OFF \
  -DVORNICK_BUILD_TREE_DATA=OFF -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS $map" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}"
rm -f "$out"/vornick_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
deb=$(ls "$out"/vornick_*.deb)
cp "$deb" build/
echo "build/$(basename "$deb")"
