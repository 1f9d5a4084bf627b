#!/bin/sh
# Builds the two Windows targets (the win32 and win64 presets) and, for the
# 64-bit one, the Windows test programs. Usage: build-windows.sh <source-dir>
set -eu
source_dir=${1:?usage: build-windows.sh <source-dir>}
cd "$source_dir"

# libjpeg-turbo is compiled from Debian's source package; unpack it once.
sh cmake/fetch-libjpeg-turbo-source.sh "$source_dir/build/third_party/libjpeg-turbo-src"

for preset in win32 win64; do
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" -j2
done
