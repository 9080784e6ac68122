#!/bin/sh
# Keys through the real window on a 1366x768 virtual display with a window
# manager (openbox): the window fits the screen, Escape closes the home
# dialog and then the close-up, Ctrl+Q quits; M and F11 are remembered in the
# settings file for the next run, whose Escape on the title quits; a broken
# settings file is reported and ignored. Exit 77: xvfb-run, xdotool or
# openbox missing.
set -eu
bin=$1
work=$2
for t in xvfb-run xdotool openbox; do
  command -v $t >/dev/null 2>&1 || { echo "$t not installed: skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cat >"$work/inner.sh" <<'INNER'
#!/bin/sh
set -eu
bin=$1
work=$2
openbox >/dev/null 2>&1 &
wm=$!
# Until the window manager has taken the screen.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1))
  [ $i -lt 100 ] || { echo "keys: openbox did not start"; exit 1; }
  sleep 0.05
done
fail() { echo "keys: $*"; cat "$work"/err-*.txt; kill $wm; exit 1; }
# Starts the game (extra arguments) and waits for its first frame, or for
# the end of its script (keys are not taken while a script runs).
play() {
  name=$1
  shift
  mark=first-frame
  [ "${1:-}" = --script ] && mark=script-done
  XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy VORNICK_TRACE=1 VORNICK_KEEP_OPEN=1 \
    "$bin" --store "$work/save.db" "$@" 2>"$work/err-$name.txt" &
  pid=$!
  i=0
  until grep -q "$mark" "$work/err-$name.txt" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 200 ] || fail "$name: no window"
    sleep 0.05
  done
}
keys() {
  for k in "$@"; do
    xdotool search --sync --name '^Vornick$' windowactivate --sync key "$k" >/dev/null 2>&1 || true
    sleep 0.4
  done
}
ended() {
  i=0
  while kill -0 $pid 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 100 ] || { kill $pid; fail "$1: the game did not quit"; }
    sleep 0.05
  done
  wait $pid || fail "$1: exit code $?"
  # A game that quits on Ctrl+Q's press is gone before xdotool releases Ctrl,
  # and the release sent to its window is lost: released again here, so that
  # the next run does not start with Ctrl held.
  xdotool keyup ctrl >/dev/null 2>&1 || true
}

# 1. A close-up with the home dialog over it, reached by a script.
printf 'tap ButtonStart\nwait 1.4\ntap Room1_Panel_0_cage_Button\nwait 0.5\ntap Button_home\nwait 0.3\n' >"$work/s.txt"
play dialog --script "$work/s.txt"
keys Escape Escape Escape ctrl+q
ended dialog
grep -q 'window [0-9]*x\(7[0-2][0-9]\|[1-6][0-9][0-9]\)$' "$work/err-dialog.txt" || fail "the window does not fit 768 pixels"
[ "$(grep -o 'key tapped .*' "$work/err-dialog.txt" | tr '\n' ' ')" = "key tapped Home_NO key tapped ArrowBack " ] ||
  fail "Escape tapped: $(grep -o 'key tapped .*' "$work/err-dialog.txt" | tr '\n' ' ')"
[ ! -e "$work/config/vornick/settings" ] || fail "a script run wrote the settings"

# 2. Mute and full screen, remembered; Escape on the title quits.
play remember
keys m F11
geometry=$(xdotool search --name '^Vornick$' getwindowgeometry | grep Geometry)
keys Escape
ended remember
echo "$geometry" | grep -q '1366x768' || fail "F11: $geometry"
grep -q '^mute = 1$' "$work/config/vornick/settings" || fail "mute not remembered"
grep -q '^fullscreen = 1$' "$work/config/vornick/settings" || fail "full screen not remembered"
grep -q '^window = ' "$work/config/vornick/settings" || fail "window size not remembered"
play again
sleep 0.5
geometry=$(xdotool search --name '^Vornick$' getwindowgeometry | grep Geometry)
keys Escape
ended again
echo "$geometry" | grep -q '1366x768' || fail "full screen not restored: $geometry"
grep -q 'mute 1' "$work/err-again.txt" || fail "mute not restored"

# 3. A broken settings file: a message naming it, the game runs.
printf 'mute = loud\n' >"$work/config/vornick/settings"
play broken
keys ctrl+q
ended broken
grep -q "settings, line 1: mute must be 0 or 1" "$work/err-broken.txt" || fail "broken settings not reported"
# 4. Closing the window while a script runs ends the run at once: the line
# running (hours of game time) runs out, no further line is read.
{ echo 'tap ButtonStart'; for i in $(seq 1 200); do echo 'wait 600'; done; echo 'store'; } >"$work/long.txt"
SDL_AUDIODRIVER=dummy VORNICK_TRACE=1 "$bin" --store memory --script "$work/long.txt" >"$work/out-long.txt" \
  2>"$work/err-long.txt" &
pid=$!
i=0
until grep -q first-frame "$work/err-long.txt" 2>/dev/null; do
  i=$((i + 1))
  [ $i -lt 200 ] || fail "long: no window"
  sleep 0.05
done
keys ctrl+q
ended long
grep -q flushed "$work/out-long.txt" && fail "the script went on after the window was closed"
kill $wm
echo "keys: Escape, Ctrl+Q, F11 and M through the window; settings remembered; closing ends a script"
INNER
chmod +x "$work/inner.sh"
xvfb-run -a -s "-screen 0 1366x768x24" "$work/inner.sh" "$bin" "$work"
