#!/usr/bin/env bash
# Installs the Debian packages the game needs, if any are missing.
# Usage: tools/deps.sh [build|web|package|test|bench]
#   build: the desktop game; web: the browser build (tools/web.sh);
#   package adds what tools/package.sh needs; test: all of them, and what the
#   tests and their browser need; bench: what bench/compare.sh needs (the
#   engine it compares with), never used by CI.
set -euo pipefail

web_packages=(
  cmake ninja-build nlohmann-json3-dev emscripten nodejs python3
  # The font subset (WOFF2) and the icons.
  fonts-noto-cjk fonttools python3-brotli librsvg2-bin
)
packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev librsvg2-dev libcairo2-dev libicu-dev libfontconfig-dev libx11-dev libxxhash-dev
  # PNG icons drawn from the SVG at build time.
  librsvg2-bin
  # BudouX's phrase model becomes a C++ table at build time.
  python3
  # The game's own font, cut from Noto Sans CJK JP at build time (tools/gamefont.py).
  fonts-noto-cjk fonttools
  xdg-utils
  # The release preset configures the tests too, so GoogleTest is needed to build at all.
  libgtest-dev libgmock-dev
)
mode=${1:-build}
if [ "$mode" = package ] || [ "$mode" = test ]; then
  # CPack's DEB generator finds library dependencies with dpkg-shlibdeps;
  # package-check.sh runs lintian on the package.
  packages+=(dpkg-dev file desktop-file-utils appstream lintian)
fi
case "$mode" in
  # LÖVE is the comparison in bench/compare.sh, which python3 times.
  bench) packages+=(libbenchmark-dev xvfb xauth love python3) ;;
  web) packages=("${web_packages[@]}") ;;
  # xdotool and openbox: keys and full screen through a real window manager
  # on xvfb. The browser test drives Debian's chromium with playwright-core (npm).
  test)
    packages+=(libbenchmark-dev xvfb xauth xdotool openbox x11-utils "${web_packages[@]}" chromium)
    # clang and its runtime build the libFuzzer targets (tools/fuzz.sh);
    # clang-format checks the sources' format.
    packages+=(clang libclang-rt-14-dev clang-format)
    # Some machines carry a Node.js build that brings its own npm and
    # conflicts with Debian's npm package.
    command -v npm >/dev/null || packages+=(npm)
    ;;
esac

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
