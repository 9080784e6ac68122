#!/usr/bin/env bash
# Builds the browser game (tools/web.sh --build-only) and runs the browser
# tests: Debian's chromium, driven by playwright-core from npm, as a phone.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
tools/web.sh --build-only
# The same sources give the same site, byte for byte, so that the offline
# cache's version changes only when a shipped file does.
again=$(mktemp -d)
trap 'rm -rf "$again"' EXIT
python3 tools/web/assemble.py build/web-cmake/app/web "$again/web" >/dev/null
diff -r build/web "$again/web" >&2 || { echo "web-test: two builds of the same sources differ" >&2; exit 1; }
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test web_test.mjs
