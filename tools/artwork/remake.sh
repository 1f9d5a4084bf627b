#!/bin/sh
# Re-makes the launcher's artwork, e.g. with your own server name:
#
#   tools/artwork/remake.sh --name "Tolvendrik" [--out DIR] [--base RRGGBB]
#                        [--accent RRGGBB] [--play RRGGBB]
#
# Builds the generator on its own (it needs cmake, a C++20 compiler and the
# FreeType, libjpeg-turbo and zlib development packages, plus the DejaVu
# fonts) and writes the files to ui/artwork/generated unless --out says
# otherwise. Rebuild the launcher afterwards to take the new pictures in.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="${ARTWORK_BUILD_DIR:-$root/build/artwork-generator}"

out_given=no
for arg in "$@"; do
  if [ "$arg" = "--out" ]; then out_given=yes; fi
done

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target make_artwork -j2

if [ "$out_given" = yes ]; then
  exec "$build/make_artwork" "$@"
fi
exec "$build/make_artwork" --out "$root/ui/artwork/generated" "$@"
