#!/usr/bin/env bash
# Compiles the engine layer (without its machine backends) and the game
# components once with Debian's em++, so that nothing the browser build lacks
# slips in. Only compiles; nothing is linked.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
out=build/em
mkdir -p "$out/include"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
sources=$(ls platform/scene/*.cpp platform/audio/*.cpp platform/store/Store.cpp platform/time/*.cpp \
  platform/tween/*.cpp platform/web/Web.cpp platform/engine/*.cpp Assets/Scripts/*.cpp Assets/Scripts/Common/*.cpp)
status=0
for f in $sources; do
  # libc++ 13 only has <experimental/coroutine>; its deprecation note is expected.
  em++ -std=c++20 -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine \
    -Iplatform -IAssets/Scripts -I"$out/include" -c "$f" -o "$out/$(echo "$f" | tr / _).o" || status=1
done
[ $status -eq 0 ] && echo "em++: $(echo "$sources" | wc -w) files compiled"
exit $status
