#!/bin/sh
# The CPU cost of stepping through the views in a real 1080×1920 window: the
# script driver taps the right arrow every two frames, 240 times, from room
# 1's first view. Beside it, in turn, the floor: the same start with no taps.
# A frame's cost is (CPU of the stepping run − CPU of the floor run) / the
# frames the taps add, all threads counted (user + system, from wait4).
# Peak memory is the stepping run's VmHWM (ru_maxrss). The raster cache is
# warmed first, so that it is reading, not rasterizing, that is measured.
# Usage: bench/stepping.sh [path/to/vornick] [rounds]   (xvfb unless DISPLAY is set)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/bench/vornick}")
rounds=${2:-7}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1200x2100x24" "$0" "$bin" "$rounds"
fi
exec python3 - "$bin" "$rounds" <<'PY'
import os, statistics, subprocess, sys, tempfile

bin, rounds = sys.argv[1], int(sys.argv[2])
work = tempfile.mkdtemp()
env = dict(os.environ, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="0", XDG_CACHE_HOME=work, XDG_CONFIG_HOME=work,
           XDG_DATA_HOME=work)
start = "tap ButtonStart\nwait 1.4\n"
taps, gap = 240, 2
step = start + "".join(f"tap ArrowRight\nframes {gap}\n" for _ in range(taps))
floor = start + f"frames {taps * gap}\n"

def run(script):
    path = os.path.join(work, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    p = subprocess.Popen([bin, "--store", "memory", "--window", "1080x1920", "--script", path], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, ru = os.wait4(p.pid, 0)
    err = p.stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"vornick failed: {err}")
    return ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024

run(step)  # every view's rasters onto disk
per_frame, peak, floor_peak = [], [], []
for r in range(rounds):
    s, m = run(step)
    f, fm = run(floor)
    per_frame.append((s - f) / (taps * gap) * 1000)
    peak.append(m)
    floor_peak.append(fm)
    print(f"round {r + 1}/{rounds}: {per_frame[-1]:.2f} ms/frame, peak {m:.1f} MB", file=sys.stderr)
q = statistics.quantiles(per_frame, n=4) if len(per_frame) > 1 else per_frame * 3
print(f"| stepping at 1080×1920, CPU per frame above the floor (median, quartiles) | {statistics.median(per_frame):.2f} ms"
      f" ({q[0]:.2f}–{q[2]:.2f}) | ≤ 2 ms |")
print(f"| peak memory, stepping / floor (median) | {statistics.median(peak):.1f} MB / {statistics.median(floor_peak):.1f} MB"
      f" | ≤ 50 MB |")
PY
