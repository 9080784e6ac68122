#!/bin/sh
# One PNG of every room view, close-up and desk sub-view, twice: as a new game
# shows them and as a continued game with every lock solved and every item
# used (the stones in the door, the exit not yet opened). Each room view
# starts a pair of rows: the view and its close-ups new, and under them
# solved. For reviewing the art: a room view and its close-ups must agree.
# Usage: tools/contact-sheet.sh [output PNG, default build/contact-sheet.png] [build dir, default build/release]
#        [screen size WxH in pixels, default 540x960: e.g. 360x800 for a tall phone, 768x1024 for a tablet]
# Needs ImageMagick's montage (Debian package imagemagick).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/contact-sheet.png}
build=${2:-$root/build/release}
size=$(printf '%s' "${3:-540x960}" | tr x ' ')
command -v montage >/dev/null || { echo "contact-sheet: montage is missing (apt-get install imagemagick)" >&2; exit 1; }
[ -x "$build/vornick" ] || cmake --build "$build" --target vornick -j "${JOBS:-$(nproc)}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Lines of "tile-name handler [handler...]": the handlers open the picture from
# the room view it belongs to; the back arrow is pressed as often afterwards.
room1='r1-view0 -
r1-v0-note-left OnclickRoom1Panel0_hint
r1-v0-note-right OnclickRoom1Panel0_hint2
r1-v0-cage OnclickRoom1Panel0_cage
r1-view1 -
r1-v1-desk OnclickRoom1Panel1_desk
r1-v1-desk-top OnclickRoom1Panel1_desk OnclickRoom1_Panel1_DeskHint
r1-v1-desk-left OnclickRoom1Panel1_desk Room1_Panel1_DeskLeft
r1-v1-desk-centre OnclickRoom1Panel1_desk Room1_Panel1_DeskCenter
r1-v1-desk-right OnclickRoom1Panel1_desk Room1_Panel1_DeskRight
r1-v1-wall OnclickRoom1Panel1_Hole
r1-v1-iron-door OnclickRoom1Panel1_Hole Room1_Panel1_IronHole
r1-view2 -
r1-v2-note OnclickRoom1Panel2_Hint
r1-v2-door-panel OnclickRoom1Panel2_DoorPanel
r1-v2-battery-box OnclickRoom1Panel2_BBox
r1-v2-battery-box-open OnclickRoom1Panel2_BBox_open
r1-view3 -
r1-v3-note-left OnclickRoom1Panel3_hint1
r1-v3-note-right OnclickRoom1Panel3_hint2
r1-v3-box OnclickRoom1Panel3_Box'
room2='r2-view0 -
r2-v0-box Room2_Panel0_Box
r2-view1 -
r2-v1-wall-box Room2_Panel1_wallbox
r2-v1-note Room2_Panel1_hint
r2-view2 -
r2-v2-note Room2_Panel2_hint1
r2-view3 -
r2-v3-pipe Room2_Panel3_Pipe'

# Script lines that visit one room's list; views follow one another by the right arrow.
visit() { # $1 state prefix, $2 list
  printf '%s\n' "$2" | while read -r name handlers; do
    if [ "$handlers" = - ]; then
      case $name in *view0) ;; *) echo "call PanelChanger.OnRightArrow" ;; esac
      echo "screenshot $tmp/$1-$name.png $size"
      continue
    fi
    n=0
    for h in $handlers; do
      echo "call PanelChanger.$h"
      n=$((n + 1))
    done
    echo "wait 0.3"
    echo "screenshot $tmp/$1-$name.png $size"
    while [ $n -gt 0 ]; do
      echo "call PanelChanger.OnBackArrow"
      n=$((n - 1))
    done
  done
}

shoot() { # $1 state prefix, $2 script lines that bring the first room view
  {
    printf '%s\n' "$2"
    visit "$1" "$room1"
    echo "call PanelChanger.OnRightArrow"
    echo "call PanelChanger.Room1_Panel_1_In_Room2"
    echo "wait 6"
    visit "$1" "$room2"
  } | "$build/vornick" --headless --script - --store memory >/dev/null
}

shoot new 'tap ButtonStart
wait 1.5'

solved=''
for key in EventStartFlug EventPoster EventDeskLeftKey EventDeskRightKey EventKeyHole EventCircleBox EventWallBox; do
  solved="${solved}save $key 1
"
done
for key in ItemObjectGreen ItemObjectKey ItemObjectSpana ItemObjectTotte ItemObjectBattery ItemObjectDriver ItemObjectRed ItemObjectBlue; do
  solved="${solved}save $key 3
"
done
shoot solved "${solved}relaunch
tap ButtonContinue
wait 2"

mkdir -p "$(dirname "$out")"
# One room view to a pair of rows: the view and its close-ups as a new game
# shows them, and under each the same picture solved, so that a view and its
# close-ups, and each picture before and after, sit side by side.
groups=$(printf '%s\n%s\n' "$room1" "$room2" | awk '$2 == "-" && NR > 1 { printf "\n" } { printf "%s ", $1 } END { printf "\n" }')
cols=$(printf '%s\n' "$groups" | awk '{ if (NF > m) m = NF } END { print m }')
set --
while read -r names; do
  for state in new solved; do
    n=0
    for name in $names; do
      set -- "$@" -label "$state $name" "$tmp/$state-$name.png"
      n=$((n + 1))
    done
    while [ $n -lt "$cols" ]; do
      set -- "$@" -label "" null:
      n=$((n + 1))
    done
  done
done <<GROUPS
$groups
GROUPS
font=$(fc-match -f "%{file}" sans)
montage "$@" -depth 8 -font "$font" -tile "${cols}x" -geometry 270x480+6+6 -pointsize 14 -background '#202020' -fill '#e0e0e0' "$out"
echo "$out"
