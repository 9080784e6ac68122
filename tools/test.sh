#!/usr/bin/env bash
# Installs what is missing, checks that every C++ source is formatted by the
# checked-in .clang-format, builds the game and its tests twice (release, and
# debug with AddressSanitizer and UndefinedBehaviorSanitizer and warnings as
# errors, which also compiles the benchmarks so that they keep building), runs every test in both (with short runs of the kill test and the
# monkey), fuzzes each target for 30 s, builds the Debian package and checks it unpacked
# (package-check.sh) and twice more from nothing to compare the two
# (repro-check.sh), then builds the browser game and plays it in Debian's
# chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# JOBS caps every parallel step on a shared machine: builds, tests, fuzz build,
# package and browser builds.
jobs=${JOBS:-$(nproc)}
for preset in release debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
JOBS=$jobs tools/fuzz.sh 30 2
JOBS=$jobs tools/package-check.sh
JOBS=$jobs tools/repro-check.sh
JOBS=$jobs tools/web-test.sh
