#!/usr/bin/env bash
# scripts/check-layers on a small tree: a clean one passes, and every kind of upward or outside
# include is listed, however it is spelled, while a commented-out one is not; and on the real tree,
# which passes.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/platform "$tree"/engine/core "$tree"/engine/net "$tree"/game/core "$tree"/app
put() { printf '%s\n' "$2" >"$tree/$1"; }

put platform/Fs.cpp '#include "platform/Fs.h"'
put engine/core/Kiv.cpp '#include "platform/Fs.h"
#include "engine/core/Kiv.h"
// #include "game/core/Old.h" was here
#include <netinet/in.h>'
put game/core/Ship.cpp '#include "engine/core/Kiv.h"'
put app/Main.cpp '#include "game/core/Ship.h"'
"$check" "$tree" >/dev/null || { echo "a clean tree was refused"; exit 1; }

put platform/Up.cpp '#include "engine/core/Kiv.h"'
put engine/core/Up.h '#  include "../../game/core/Ship.h"'
put engine/core/Sdl.cpp '#include <SDL.h>'
put game/core/Up.cpp '#include "app/Global.h"'
put game/core/Sock.cpp '#include <sys/socket.h>'
put app/Tool.cpp '#include "tools/wad/WadWriter.h"'
put engine/core/Image.cpp '#include <cstdio>
#include <jpeglib.h>'
put engine/core/ImageError.h '#include <jerror.h>'
put game/core/Shot.cpp '#include <png.h>'
put game/core/Store.cpp '#include <sqlite3.h>'
put game/core/Window.cpp '#include <X11/Xlib.h>'
put engine/net/Hash.cpp '#include <openssl/evp.h>'
put engine/net/Serve.cpp '#include <microhttpd.h>'
if out=$("$check" "$tree"); then
  echo "upward includes passed"
  exit 1
fi
for line in platform/Up.cpp:1 engine/core/Up.h:1 engine/core/Sdl.cpp:1 game/core/Up.cpp:1 game/core/Sock.cpp:1 \
            app/Tool.cpp:1 engine/core/Image.cpp:2 engine/core/ImageError.h:1 game/core/Shot.cpp:1 \
            game/core/Store.cpp:1 game/core/Window.cpp:1 engine/net/Hash.cpp:1 engine/net/Serve.cpp:1; do
  grep -q "^$line:" <<<"$out" || { echo "not listed: $line"; echo "$out"; exit 1; }
done
if grep -qE 'Kiv.cpp|Ship.cpp|Main.cpp|Fs.cpp' <<<"$out"; then
  echo "a sound include was listed:"
  echo "$out"
  exit 1
fi

"$check" >/dev/null || { echo "the real tree was refused:"; "$check"; exit 1; }
