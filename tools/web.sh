#!/usr/bin/env bash
# Builds the browser game into build/web/ (a static site: index.html at its
# root, everything the page needs inside) and serves it on 127.0.0.1.
# Usage: tools/web.sh [--build-only] [--port N] [--lan]
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
serve_args=()
for a in "$@"; do
  case "$a" in
    --build-only) build_only=1 ;;
    *) serve_args+=("$a") ;;
  esac
done
tools/deps.sh web
# Debian's emscripten finds its node modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-$(nproc)}"
python3 tools/web/assemble.py build/web-cmake/app/web build/web
[ $build_only -eq 1 ] && exit 0
exec python3 tools/web/serve.py build/web "${serve_args[@]}"
