#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, Debian's clang) and runs
# each for SECONDS with WORKERS processes, from the committed corpus. New
# inputs go to build/fuzz/corpus/, crashes to build/fuzz/crashes/.
# Usage: tools/fuzz.sh [SECONDS] [WORKERS]   (default 30 s, 2 workers; JOBS caps the build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
workers=${2:-2}
cmake --preset fuzz >/dev/null
if ! out=$(cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" 2>&1); then
  echo "$out" | tail -40
  exit 1
fi
# Scratch files on memory when there is some: the store target writes a file a run.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
mkdir -p build/fuzz/crashes
status=0
for target in scene store script; do
  mkdir -p "build/fuzz/corpus/$target"
  log="build/fuzz/$target.log"
  rm -f build/fuzz/fuzz-*.log
  if ! build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -workers="$workers" -jobs="$workers" \
      -max_len=16384 -timeout=20 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/crashes/$target- \
      -print_final_stats=1 "build/fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    status=1
  fi
  cat fuzz-*.log >>"$log" 2>/dev/null || true
  rm -f fuzz-*.log
  runs=$(grep -h 'stat::number_of_executed_units' "$log" | awk '{s += $2} END {print s + 0}')
  crashes=$(ls build/fuzz/crashes/ 2>/dev/null | grep -c "^$target-" || true)
  echo "fuzz $target: $runs runs in ${seconds} s x $workers workers, $crashes crashing inputs"
done
exit $status
