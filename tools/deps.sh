#!/usr/bin/env bash
# Installs the Debian packages the game needs, if any are missing.
# Usage: tools/deps.sh [build|test]   (test adds what the tests need)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev librsvg2-dev libcairo2-dev libicu-dev libfontconfig-dev
  fonts-noto-cjk fonts-vlgothic xdg-utils
  # The release preset configures the tests too, so GoogleTest is needed to build at all.
  libgtest-dev libgmock-dev
)
if [ "${1:-build}" = test ]; then
  # clang and its runtime build the libFuzzer targets (tools/fuzz.sh).
  packages+=(libbenchmark-dev xvfb xauth emscripten nodejs clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO=sudo; else
    echo "Run as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
${SUDO:-} apt-get update -q
${SUDO:-} env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
