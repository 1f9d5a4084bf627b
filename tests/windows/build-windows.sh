#!/bin/sh
# Builds the two Windows targets (the win32 and win64 presets) and, for the
# 64-bit one, the Windows test programs. Only 64-bit Windows programs run
# here (under Wine), so of the 32-bit tree only the launcher is built, for
# the checks of its file. Usage: build-windows.sh <source-dir>
set -eu
source_dir=${1:?usage: build-windows.sh <source-dir>}
cd "$source_dir"

# libjpeg-turbo and libsodium are compiled from Debian's source packages;
# unpack them once.
sh cmake/fetch-libjpeg-turbo-source.sh "$source_dir/build/third_party/libjpeg-turbo-src"
sh cmake/fetch-libsodium-source.sh "$source_dir/build/third_party/libsodium-src"

cmake --preset win32 >/dev/null
cmake --build build/win32 -j2 --target Launcher
cmake --preset win64 >/dev/null
cmake --build build/win64 -j2
