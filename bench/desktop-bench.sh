#!/bin/sh
# Start-up, memory and idle cost of the real window, measured on a virtual
# display (xvfb) unless DISPLAY is set:
#   - milliseconds from starting the process to the first presented frame;
#   - peak resident memory (VmHWM);
#   - CPU seconds used over 10 s with nothing moving, on the title screen and
#     in the first room view.
# Usage: bench/desktop-bench.sh path/to/vornick [seconds]
set -eu
bin=$(realpath "$1")
secs=${2:-10}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tick=$(getconf CLK_TCK)

cpu() { awk -v t="$tick" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# $1: label; $2: script that leads to the screen to measure.
measure() {
  printf '%s' "$2" >"$work/script.txt"
  SDL_AUDIODRIVER=dummy VORNICK_TRACE=1 VORNICK_KEEP_OPEN=1 VORNICK_TRACE_T0=$(date +%s%N) \
    "$bin" --store memory --script "$work/script.txt" >/dev/null 2>"$work/err.txt" &
  pid=$!
  # Polling here is the benchmark's own waiting, not the game's.
  while ! grep -q "script-done" "$work/err.txt" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/err.txt"; exit 1; }
    sleep 0.05
  done
  # Let the title animation and the last fade settle first.
  sleep 4
  c0=$(cpu "$pid")
  sleep "$secs"
  c1=$(cpu "$pid")
  first=$(sed -n 's/.*first-frame ms=\([0-9.]*\).*/\1/p' "$work/err.txt")
  hwm=$(awk '/VmHWM/ { print $2 " " $3 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  printf '%-8s first frame %8s ms   peak memory %10s   CPU over %ss idle: %s s\n' "$1" "$first" "$hwm" "$secs" \
    "$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "%.3f", b - a }')"
}

measure title "frames 1
"
measure room "tap ButtonStart
wait 1.4
"
