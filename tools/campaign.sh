#!/usr/bin/env bash
# The long reliability campaign (docs/reliability.md): SIGKILLs during play,
# the monkey on the sanitizer build, and each fuzzer. Prints its figures.
# Usage: tools/campaign.sh   (KILLS, SEEDS, EVENTS, FUZZ_SECONDS, JOBS override)
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${KILLS:-1200}
seeds=${SEEDS:-100}
events=${EVENTS:-10000}
fuzz_seconds=${FUZZ_SECONDS:-600}
jobs=${JOBS:-8}
tools/deps.sh test
for preset in release debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done
start=$(date +%s)
build/release/campaign/vornick_killtest build/release/vornick tests/scripts/full_game.txt --kills "$kills" \
  --jobs "$jobs" --seed "$start"
mkdir -p build/campaign
build/debug/campaign/vornick_monkey --seeds "$seeds" --first "$start" --events "$events" --jobs "$jobs" \
  --out build/campaign
tools/fuzz.sh "$fuzz_seconds" "$jobs"
echo "campaign: $(( $(date +%s) - start )) s"
