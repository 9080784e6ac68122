#!/bin/sh
# Keys through the real window on a 1366x768 virtual display with a window
# manager (openbox): the window fits the screen, Escape closes the home
# dialog and then the close-up, Ctrl+Q quits; M and F11 are remembered in the
# settings file for the next run, whose Escape on the title quits; a broken
# settings file is reported and ignored; a second copy on the same save shows
# why it stops and raises the first. Exit 77: Xvfb, xauth, xdotool or
# openbox missing.
set -eu
bin=$1
work=$2
for t in Xvfb xauth mcookie xdotool openbox; do
  command -v $t >/dev/null 2>&1 || { echo "$t not installed: skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cat >"$work/inner.sh" <<'INNER'
#!/bin/sh
set -eu
bin=$1
work=$2
openbox >"$work/openbox.txt" 2>&1 &
wm=$!
pid=
# Runs the command given after the limit until it succeeds; false once the
# limit (seconds) has passed. The limits only bound a failing run: a passing
# one waits for each thing it needs, however long that takes.
within() {
  limit=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt $limit ] || return 1
    sleep 0.05
  done
}
# What a failure needs to be read afterwards: every run's stderr, the window
# manager's, the windows on the display, and where a game still running is.
fail() {
  echo "keys: $*"
  set +e
  for f in "$work"/err-*.txt "$work/openbox.txt"; do
    echo "--- $f"
    cat "$f"
  done
  echo "--- windows"
  xwininfo -root -tree 2>&1 | grep '"'
  for w in $(xdotool search --name '^Vornick$' 2>/dev/null); do
    echo "$w: $(xwininfo -id "$w" | grep 'Map State')"
  done
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    if command -v gdb >/dev/null 2>&1; then
      echo "--- the game (pid $pid), still running"
      gdb -p "$pid" -batch -ex 'thread apply all bt' 2>&1 | grep '^#\|^Thread'
    fi
    kill "$pid"
  fi
  kill $wm
  exit 1
}
desktops() { xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | sed -n 's/.* = //p'; }
# openbox names itself on the screen early in its start, but a window mapped
# before its event loop runs waits unmapped (and the game in SDL's window
# opening with it) until some later event wakes openbox. A request for one
# more desktop is answered only from that loop: once it is, openbox takes
# windows. The request is sent again until then, each one a wake-up.
named() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
within 30 named || fail "openbox did not start"
counted() { [ -n "$(desktops)" ]; }
within 30 counted || fail "openbox set no desktops"
want=$(($(desktops) + 1))
answered() {
  [ "$(desktops)" = $want ] && return 0
  xdotool set_num_desktops $want >/dev/null 2>&1
  return 1
}
within 30 answered || fail "openbox does not answer requests"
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
  log=$work/err-$name.txt
  within 60 marked || fail "$name: no $mark"
}
# The trace line `mark` came; a game that ended without it fails at once.
marked() {
  grep -q "$mark" "$log" && return 0
  kill -0 "$pid" 2>/dev/null || fail "the game ended before $mark"
  return 1
}
# How many of the game's trace lines so far read the line given.
traced() { grep -c -x "vornick-trace: $1" "$log" || true; }
more() { [ "$(traced "$line")" -gt "$before" ]; }
# Sends a key to the game's window; given a trace line as well, waits until
# the game has traced it once more (the key was taken) before going on.
key() {
  line=${2:-}
  before=$(traced "$line")
  xdotool search --sync --name '^Vornick$' windowactivate --sync key "$1" >/dev/null 2>&1 || true
  [ -z "$line" ] || within 30 more || fail "$1: no \"$line\" from the game"
}
geometry() { xdotool search --name '^Vornick$' getwindowgeometry 2>/dev/null | grep Geometry || true; }
# Waits until the game's window covers the whole screen.
screen() { geometry | grep -q 'Geometry: 1366x768$'; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
ended() {
  within 30 gone || fail "$1: the game did not quit"
  wait $pid || fail "$1: exit code $?"
  pid=
  # A game that quits on a key's press (Ctrl+Q, Escape) can be gone before
  # xdotool releases the keys, and the releases sent to its window are lost:
  # released again here, so that the next run does not start with them held
  # (a Q still down swallows the next Ctrl+Q's press).
  xdotool keyup ctrl q Escape >/dev/null 2>&1 || true
}

# 1. A close-up with the home dialog over it, reached by a script.
printf 'tap ButtonStart\nwait 1.4\ntap Room1_Panel_0_cage_Button\nwait 0.5\ntap Button_home\nwait 0.3\n' >"$work/s.txt"
play dialog --script "$work/s.txt"
key Escape 'key tapped Home_NO'
key Escape 'key tapped ArrowBack'
# Nothing is left to close in the room.
key Escape
key ctrl+q
ended dialog
grep -q 'window [0-9]*x\(7[0-2][0-9]\|[1-6][0-9][0-9]\)$' "$work/err-dialog.txt" || fail "the window does not fit 768 pixels"
[ "$(grep -o 'key tapped .*' "$work/err-dialog.txt" | tr '\n' ' ')" = "key tapped Home_NO key tapped ArrowBack " ] ||
  fail "Escape tapped: $(grep -o 'key tapped .*' "$work/err-dialog.txt" | tr '\n' ' ')"
[ ! -e "$work/config/vornick/settings" ] || fail "a script run wrote the settings"

# 2. Mute and full screen, remembered; Escape on the title quits.
play remember
key m 'mute 1'
key F11 'fullscreen 1'
within 30 screen || fail "F11: $(geometry)"
key Escape
ended remember
grep -q '^mute = 1$' "$work/config/vornick/settings" || fail "mute not remembered"
grep -q '^fullscreen = 1$' "$work/config/vornick/settings" || fail "full screen not remembered"
grep -q '^window = ' "$work/config/vornick/settings" || fail "window size not remembered"
play again
within 30 screen || fail "full screen not restored: $(geometry)"
key Escape
ended again
grep -q 'mute 1' "$work/err-again.txt" || fail "mute not restored"

# 3. A broken settings file: a message naming it, the game runs.
printf 'mute = loud\n' >"$work/config/vornick/settings"
play broken
key ctrl+q
ended broken
grep -q "settings, line 1: mute must be 0 or 1" "$work/err-broken.txt" || fail "broken settings not reported"
# 4. Closing the window while a script runs ends the run at once: the line
# running (hours of game time) runs out, no further line is read.
{ echo 'tap ButtonStart'; for i in $(seq 1 200); do echo 'wait 600'; done; echo 'store'; } >"$work/long.txt"
SDL_AUDIODRIVER=dummy VORNICK_TRACE=1 "$bin" --store memory --script "$work/long.txt" >"$work/out-long.txt" \
  2>"$work/err-long.txt" &
pid=$!
log=$work/err-long.txt
mark=first-frame
within 60 marked || fail "long: no first-frame"
key ctrl+q
ended long
grep -q flushed "$work/out-long.txt" && fail "the script went on after the window was closed"

# 5. A second copy on the same save stops: it says why on stderr and in a box
# of its own, and raises the first copy over the window that covered it.
# The windows carry the desktop entry's class.
rm -rf "$work/config"
play first
first=$pid
play cover --store "$work/other.db"
cover=$pid
pid=
idof() { xdotool search --all --pid "$1" --name '^Vornick$' 2>/dev/null | head -1; }
a=$(idof $first)
c=$(idof $cover)
[ -n "$a" ] && [ -n "$c" ] || fail "second: no windows of the first copies ($a, $c)"
xprop -id "$a" WM_CLASS | grep -q '"org.vornick.Vornick"' || fail "window class: $(xprop -id "$a" WM_CLASS)"
SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config "$bin" --store "$work/save.db" 2>"$work/err-second.txt" &
second=$!
# SDL's box is a window named Vornick without a class (the game's have one).
box=
boxed() {
  box=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Vornick": ().*/\1/p' | head -1)
  [ -n "$box" ] && return 0
  kill -0 $second 2>/dev/null || fail "second: ended without a box"
  return 1
}
within 60 boxed || fail "second: no box"
# Bottom to top: the first copy is now above the one that covered it.
stacked() {
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  at() { echo "$order" | tr ' ' '\n' | grep -n -x "$(printf '0x%x' "$1")" | cut -d: -f1; }
  [ "$(at "$a")" -gt "$(at "$c")" ]
}
within 30 stacked || fail "second: the first copy was not raised: $(xprop -root _NET_CLIENT_LIST_STACKING)"
xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1 || true
pid=$second
within 30 gone || fail "second: the box did not close"
rc=0
wait $second || rc=$?
pid=
[ $rc -eq 2 ] || fail "second: exit code $rc"
grep -q 'in use by another copy' "$work/err-second.txt" || fail "second: $(cat "$work/err-second.txt")"
kill $first $cover
wait $first $cover || true
kill $wm
echo "keys: Escape, Ctrl+Q, F11 and M through the window; settings remembered; closing ends a script;"
echo "keys: a second copy says why it stops in a box and raises the first"
INNER
chmod +x "$work/inner.sh"
# The test's own display. Xvfb takes the first number it can listen on and
# writes it once it takes connections; xvfb-run -a picks a number from the
# lock files in /tmp before its server starts, which another test starting
# at the same moment may pick too (under parallel runs, openbox has found no
# display to open there). The server reads the cookie from any entry; the
# clients look for their display's.
cookie=$(mcookie)
xauth -q -f "$work/auth" add :0 . "$cookie" 2>/dev/null
Xvfb -displayfd 3 -nolisten tcp -auth "$work/auth" -screen 0 1366x768x24 3>"$work/display" 2>"$work/xvfb.txt" &
xvfb=$!
i=0
until [ -s "$work/display" ]; do
  i=$((i + 1))
  kill -0 $xvfb 2>/dev/null && [ $i -lt 600 ] || { echo "keys: Xvfb did not start"; cat "$work/xvfb.txt"; exit 1; }
  sleep 0.05
done
display=:$(cat "$work/display")
xauth -q -f "$work/auth" add "$display" . "$cookie"
rc=0
DISPLAY=$display XAUTHORITY=$work/auth "$work/inner.sh" "$bin" "$work" || rc=$?
kill $xvfb
wait $xvfb || true
[ $rc -eq 0 ] || { echo "--- $work/xvfb.txt"; cat "$work/xvfb.txt"; }
exit $rc
