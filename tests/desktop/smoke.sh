#!/bin/sh
# Starts the real window on a virtual display, plays into the first room with
# script commands and checks that frames came up. Exit 77: skipped, because
# xvfb-run is missing.
set -eu
bin=$1
work=$2
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not installed (Debian package xvfb): skipped"; exit 77; }
mkdir -p "$work"
rm -f "$work/title.png" "$work/room.png"
cat >"$work/smoke.txt" <<SCRIPT
frames 1
screenshot $work/title.png
tap ButtonStart
wait 1.4
screenshot $work/room.png
dump ViewStrip
SCRIPT
SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy VORNICK_TRACE=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --store memory --script "$work/smoke.txt" \
  >"$work/out.txt" 2>"$work/err.txt" || { echo "vornick failed:"; cat "$work/err.txt" "$work/out.txt"; exit 1; }
grep -q "vornick-trace: first-frame" "$work/err.txt" || { echo "no first frame presented"; cat "$work/err.txt"; exit 1; }
grep -q "vornick-trace: script-done" "$work/err.txt" || { echo "the script did not finish"; exit 1; }
# New Game moved the view strip into room 1 (x = -1000 design units).
grep -q '"ViewStrip":{[^}]*"pos":\[-1000' "$work/out.txt" || { echo "not in room 1:"; cat "$work/out.txt"; exit 1; }
for f in title room; do
  test -s "$work/$f.png" || { echo "no $f.png"; exit 1; }
done
cmp -s "$work/title.png" "$work/room.png" && { echo "the room looks like the title"; exit 1; }
echo "smoke: window up, first frame presented, room 1 reached"
