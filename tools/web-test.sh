#!/usr/bin/env bash
# Builds the browser game (tools/web.sh --build-only) and runs the browser
# tests: Debian's chromium, driven by playwright-core from npm, as a phone.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
tools/web.sh --build-only
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test web_test.mjs
