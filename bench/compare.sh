#!/bin/sh
# Vornick beside a LÖVE 11.4 program showing a comparable screen (the same
# window, a full-screen picture, a Japanese line: bench/love/) and beside an
# SDL2 program that only opens, fills and presents a window
# (bench/StartFloor.cpp), run in turn in one sitting on a virtual display
# (xvfb) unless DISPLAY is set, and the one-frame cost from Google Benchmark. Prints a table with the ratios and
# which targets are met; it judges nothing else and fails on nothing.
# Usage: bench/compare.sh [BUILD_DIR]   (default build/bench, built if missing)
# ROUNDS (7), IDLE_ROUNDS (3) and IDLE_SECONDS (10) change how long it runs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
if [ -z "${DISPLAY:-}" ]; then
  "$root/tools/deps.sh" bench
  if [ ! -x "$build/vornick" ] || [ ! -x "$build/bench/vornick_bench_frame" ] || [ ! -x "$build/bench/vornick_start_floor" ]; then
    (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench -j "${JOBS:-$(nproc)}" >/dev/null)
  fi
  # Large enough that a 1080×1920 window is not made smaller.
  exec xvfb-run -a -s "-screen 0 1200x2100x24" "$0" "$@"
fi
exec python3 - "$root" "$build" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, threading, time

root, build = sys.argv[1], os.path.abspath(sys.argv[2])
rounds = int(os.environ.get("ROUNDS", 7))
idle_rounds = int(os.environ.get("IDLE_ROUNDS", 3))
idle_secs = float(os.environ.get("IDLE_SECONDS", 10))
tick = os.sysconf("SC_CLK_TCK")
work = tempfile.mkdtemp()
font = subprocess.run(["fc-match", "-f", "%{file}", "Noto Sans CJK JP"], capture_output=True, text=True).stdout
# Neither uses more than one thread for software GL; no sound device.
# OpenAL (LÖVE's sound) opens its null device as SDL opens its dummy one.
base = dict(os.environ, LP_NUM_THREADS="0", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", XDG_CONFIG_HOME=work,
            XDG_DATA_HOME=work)

def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024  # MB
    return 0.0

def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick

def run(who, size, script, idle):
    """Starts one program; returns start→first frame (ms), peak RSS (MB) and, with idle, CPU s over the idle time."""
    env = dict(base)
    if who == "vornick":
        path = os.path.join(work, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        cmd = [f"{build}/vornick", "--store", "memory", "--window", size, "--script", path]
        env.update(VORNICK_TRACE="1", VORNICK_KEEP_OPEN="1")
        marker, done = "vornick-trace: first-frame", "vornick-trace: script-done"
    else:
        cmd = ["love", f"{root}/bench/love"]
        env.update(BENCH_SIZE=size, BENCH_PICTURE=f"{root}/tests/golden/title.png", BENCH_FONT=font)
        marker = done = "love-trace: first-frame"
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    guard = threading.Timer(60, p.kill)  # an error screen would wait for ever
    guard.start()
    first, finished = None, threading.Event()
    for line in p.stderr:
        if first is None and line.startswith(marker):
            first = (time.monotonic() - t0) * 1000
        if line.startswith(done):
            break
    threading.Thread(target=lambda: [None for _ in p.stderr], daemon=True).start()
    guard.cancel()
    if first is None:
        sys.exit(f"{who} ended before its first frame")
    time.sleep(4 if idle else 1.5)  # the title's animation and the last fade settle
    used = None
    if idle:
        c0 = cpu(p.pid)
        time.sleep(idle_secs)
        used = cpu(p.pid) - c0
    rss = status(p.pid, "VmHWM")
    p.terminate()
    p.wait()
    return first, rss, used

screens = [("540x960", "frames 1\n"), ("1080x1920", "tap ButtonStart\nwait 1.4\n")]
res = {}
for r in range(rounds):
    for size, script in screens:
        for who in ("vornick", "love"):  # in turn, so that drift hits both
            res.setdefault((who, size), []).append(run(who, size, script, False))
    print(f"round {r + 1}/{rounds}", file=sys.stderr)
# Start to exit after the first frame, in turn with the floor: an SDL2
# program that opens a 540×960 software window, fills it, presents and quits.
# A blocking wait, with a timer as the guard: a wait with a timeout polls,
# sleeping 1, 2, 4 … 32 ms in turn, and rounded these times up to ~32 or ~64 ms.
def to_exit(cmd, env):
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    guard = threading.Timer(60, p.kill)
    guard.start()
    rc = p.wait()
    t1 = time.monotonic()
    guard.cancel()
    if rc != 0:
        sys.exit(f"{cmd[0]} exited with {rc}")
    return (t1 - t0) * 1000

one = os.path.join(work, "one-frame.txt")
with open(one, "w") as f:
    f.write("frames 1\n")
exits = []
for r in range(rounds * 3):
    v = to_exit([f"{build}/vornick", "--store", "memory", "--window", "540x960", "--script", one], base)
    fl = to_exit([f"{build}/bench/vornick_start_floor"], base)
    exits.append((v, fl))
idle = {}
for r in range(idle_rounds):
    for who in ("vornick", "love"):
        idle.setdefault(who, []).append(run(who, "540x960", "frames 1\n", True)[2])

def med(who, size, i):
    return statistics.median(x[i] for x in res[(who, size)])

def ratio(size, i):
    return statistics.median(a[i] / b[i] for a, b in zip(res[("vornick", size)], res[("love", size)]))

rows = []
def row(name, v, l, q, target, met):
    rows.append(f"| {name} | {v} | {l} | {q:.2f} | {target} | {'met' if met else 'not met'} |")

q = ratio("540x960", 0)
row("start → first frame, 540×960", f"{med('vornick', '540x960', 0):.0f} ms", f"{med('love', '540x960', 0):.0f} ms", q, "≤ 0.20 of LÖVE", q <= 0.20)
q = ratio("1080x1920", 0)
row("start → first frame, 1080×1920", f"{med('vornick', '1080x1920', 0):.0f} ms", f"{med('love', '1080x1920', 0):.0f} ms", q, "≤ 0.20 of LÖVE", q <= 0.20)
q = ratio("540x960", 1)
row("peak RSS, title 540×960", f"{med('vornick', '540x960', 1):.1f} MB", f"{med('love', '540x960', 1):.1f} MB", q, "≤ 0.25 of LÖVE", q <= 0.25)
q = ratio("1080x1920", 1)
row("peak RSS, room 1 at 1080×1920", f"{med('vornick', '1080x1920', 1):.1f} MB", f"{med('love', '1080x1920', 1):.1f} MB", q, "≤ 0.25 of LÖVE", q <= 0.25)
ve, fe = statistics.median(v for v, _ in exits), statistics.median(f for _, f in exits)
q = statistics.median(v / f for v, f in exits)
rows.append(f"| start → exit after the first frame, 540×960 | {ve:.0f} ms | SDL2 floor: {fe:.0f} ms | {q:.2f} of the floor | ≤ 1.25 of the floor | {'met' if q <= 1.25 else 'not met'} |")
vi, li = statistics.median(idle["vornick"]), statistics.median(idle["love"])
row(f"CPU on a still screen per {idle_secs:.0f} s", f"{vi:.2f} s", f"{li:.2f} s", vi / li if li else 0, "≤ 0.03 s", vi <= 0.03 * idle_secs / 10 + 1e-9)

bench = subprocess.run([f"{build}/bench/vornick_bench_frame",
                        "--benchmark_filter=BM_Frame|BM_DurableFlush|BM_HeadlessGameTime", "--benchmark_repetitions=5",
                        "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                       capture_output=True, text=True, check=True)
frames, once = {}, {}
for b in json.loads(bench.stdout)["benchmarks"]:
    if b["name"].endswith("_median"):
        ms = b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        name, *args = b["name"][: -len("_median")].replace("/real_time", "").split("/")
        if len(args) == 2:
            frames.setdefault(name, {})[f"{args[0]}x{args[1]}"] = ms
        else:
            once[name] = (ms, b.get("game_s_per_s"))

print(f"Medians of {rounds} runs each, in turn (idle: {idle_rounds}); ratios are medians of the run-by-run ratios.\n")
print("| figure | Vornick | LÖVE 11.4 | Vornick / LÖVE | target | |")
print("|---|---|---|---|---|---|")
print("\n".join(rows))
print("\n| one frame, update + draw (Google Benchmark) | 540×960 | 1080×1920 | target at 1080×1920 | |")
print("|---|---|---|---|---|")
names = {"BM_FrameTitle": "title", "BM_FrameRoom": "room view", "BM_FrameCloseUpFade": "close-up, fade running",
         "BM_FrameViewSlide": "sliding to the next view"}
for key, label in names.items():
    if key in frames:
        t = frames[key]
        print(f"| {label} | {t['540x960']:.3f} ms | {t['1080x1920']:.3f} ms | ≤ 2 ms | {'met' if t['1080x1920'] <= 2 else 'not met'} |")
flush = once.get("BM_DurableFlush", (float("nan"), None))[0]
speed = once.get("BM_HeadlessGameTime", (0, 0))[1] or 0
print("\n| Vornick alone (Google Benchmark) | median | target | |")
print("|---|---|---|---|")
print(f"| durable flush of one saved step (SQLite, fsync) | {flush:.2f} ms | ≤ 2.3 ms, as when the figures were first taken | {'met' if flush <= 2.3 else 'not met'} |")
print(f"| whole game headless, game seconds per real second | {speed:,.0f}× | ≥ 6,100×, as when the figures were first taken | {'met' if speed >= 6100 else 'not met'} |")
PY
