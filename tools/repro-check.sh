#!/usr/bin/env bash
# Builds the Debian package twice from nothing, in two build folders of
# different names and lengths, and checks that the two .debs are the same
# bytes; when they are not, lists the files that differ. (About a minute at
# JOBS=4; package-check.sh's quicker checks compare two packings of one build
# and look for the build folder in the binary.)
set -euo pipefail
cd "$(dirname "$0")/.."
debs=()
for dir in build/repro-a build/repro-second; do
  rm -rf "$dir"
  PACKAGE_BUILD_DIR=$dir tools/package.sh >/dev/null
  debs+=("$(ls "$dir"/vornick_*.deb)")
done
if cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "repro-check: two clean builds give the same $(basename "${debs[0]}")"
  rm -rf build/repro-a build/repro-second
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in 0 1; do
  mkdir -p "$work/$i"
  dpkg-deb -R "${debs[$i]}" "$work/$i"
done
echo "repro-check: the two builds differ:" >&2
diff -rq "$work/0" "$work/1" >&2 || true
diff <(dpkg-deb -c "${debs[0]}") <(dpkg-deb -c "${debs[1]}") >&2 || true
exit 1
