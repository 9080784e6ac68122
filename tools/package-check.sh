#!/usr/bin/env bash
# Builds the Debian package (tools/package.sh) and checks it as a user would
# get it: lintian finds no error or warning, a second packing gives the same
# bytes and the binary names no build folder, its dependencies resolve with
# apt (and need no font package), its desktop entry, metainfo and man page
# are valid, and the binary unpacked into a temporary root (a moved install)
# finds its data and its font and plays, headless and in a window on xvfb.
# (tools/repro-check.sh compares two clean builds in two folders: slower.)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "package-check: $*" >&2; exit 1; }

deb=$(tools/package.sh | tail -1)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "vornick_${version}_$(dpkg --print-architecture).deb" ] || fail "unexpected name $deb"
# Packed again from the same build: the same bytes (no timestamp of the day).
cp "$deb" "$deb.first"
tools/package.sh >/dev/null
cmp -s "$deb" "$deb.first" || fail "a second packing of the same build differs"
rm -f "$deb.first"
lintian_out=$(lintian -EviIL +pedantic --fail-on error,warning "$deb" 2>&1) ||
  { echo "$lintian_out" | grep -v '^N:' >&2; fail "lintian reports errors or warnings"; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 librsvg2-2 libcairo2 libfontconfig1 libsqlite3-0 libxxhash0; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ $depends != *fonts-* ]] || fail "Depends names a font package: $depends"
apt-get install -s -q "./$deb" >/dev/null 2>&1 || { apt-get install -s "./$deb"; fail "apt cannot install $deb"; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/org.vornick.Vornick.desktop"
grep -qx 'Categories=Game;LogicGame;' "$share/applications/org.vornick.Vornick.desktop" || fail "desktop categories"
grep -q '^Name\[ja\]=' "$share/applications/org.vornick.Vornick.desktop" || fail "no Japanese name"
appstreamcli validate --no-net "$share/metainfo/org.vornick.Vornick.metainfo.xml" >/dev/null
zcat "$share/man/man6/vornick.6.gz" | grep -q '^\.TH VORNICK 6' || fail "man page"
for size in 32 48 64 128 256; do
  [ "$(file -b "$share/icons/hicolor/${size}x$size/apps/vornick.png" | grep -o "$size x $size")" = "$size x $size" ] ||
    fail "icon ${size}x$size"
done
test -s "$share/doc/vornick/copyright" || fail "no copyright file"
grep -q '^StartupWMClass=org.vornick.Vornick$' "$share/applications/org.vornick.Vornick.desktop" ||
  fail "the desktop entry does not name the window's class"
zcat "$share/man/man6/vornick.6.gz" | grep -q '^\.TH VORNICK 6 "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"' || fail "man page date"
for f in vornick-jp-Regular.otf vornick-jp-Bold.otf OFL.txt; do
  test -s "$share/games/vornick/fonts/$f" || fail "no fonts/$f beside the data"
done

bin=$root/usr/games/vornick
[ "$("$bin" --version)" = "vornick $version" ] || fail "--version says $("$bin" --version)"
# The installed game looks only in its own tree and the user's folders.
! strings -a "$bin" | grep -qF "$(pwd)" || fail "the binary names the build folder: $(strings -a "$bin" | grep -F "$(pwd)")"
# Its own font serves labels and pictures alike: with no font of the system
# visible to fontconfig, the title is drawn exactly as with all of them.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fc-cache</cachedir></fontconfig>\n' "$root" >"$root/fonts.conf"
printf 'wait 1.5\nscreenshot %s/title-%%s.png\n' "$root" >"$root/shot.txt"
for fonts in system none; do
  sed "s/%s/$fonts/" "$root/shot.txt" >"$root/shot-$fonts.txt"
  if [ $fonts = none ]; then export FONTCONFIG_FILE=$root/fonts.conf; fi
  "$bin" --headless --script "$root/shot-$fonts.txt" --store memory >/dev/null || fail "screenshot with $fonts fonts"
  unset FONTCONFIG_FILE
done
cmp -s "$root/title-system.png" "$root/title-none.png" || fail "the title is drawn differently without the system's fonts"
# Headless from the temporary root: New Game reaches room 1 and is saved.
out=$(env -u VORNICK_ASSETS "$bin" --headless --script - --store "$root/save.db" <<'SCRIPT'
tap ButtonStart
wait 1.4
dump ViewStrip
store
SCRIPT
) || fail "the unpacked binary failed: $out"
grep -q '"pos":\[-1000' <<<"$out" || fail "not in room 1: $out"
grep -q '"flushed":{[^}]*"EventStartFlug":1' <<<"$out" || fail "New Game was not saved: $out"

# The same in a window on a virtual display.
if command -v xvfb-run >/dev/null; then
  printf 'tap ButtonStart\nwait 1.4\n' >"$root/window.txt"
  SDL_AUDIODRIVER=dummy VORNICK_TRACE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$bin" --store memory --script "$root/window.txt" 2>"$root/err.txt" || { cat "$root/err.txt"; fail "window run"; }
  grep -q 'vornick-trace: script-done' "$root/err.txt" || fail "window run did not finish"
fi

# Without its data the game says where it looked.
if [ ! -e /usr/share/games/vornick ]; then
  mv "$share/games/vornick" "$root/elsewhere"
  set +e
  err=$(env -u VORNICK_ASSETS "$bin" --headless --script - --store memory </dev/null 2>&1)
  rc=$?
  set -e
  [ $rc -eq 2 ] && [[ $err == *"game data not found in $share/games/vornick"* ]] || fail "missing data: rc $rc: $err"
  VORNICK_ASSETS=$root/elsewhere "$bin" --headless --script - --store memory <<<'frames 1' >/dev/null ||
    fail "VORNICK_ASSETS is not used"
fi
echo "package-check: $deb builds, installs and plays"
