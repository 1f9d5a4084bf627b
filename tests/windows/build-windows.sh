#!/bin/sh
# Builds the Windows targets: the win32 preset (the 32-bit launcher alone:
# only 64-bit Windows programs run here, under Wine, so of the 32-bit tree
# only the launcher is built, for the checks of its file) and the win64
# preset (the launcher and the Windows test programs).
# Usage: build-windows.sh <source-dir> [win32|win64] (default: both)
set -eu
source_dir=${1:?usage: build-windows.sh <source-dir> [win32|win64]}
which=${2:-both}
cd "$source_dir"

# libjpeg-turbo and libsodium are compiled from Debian's source packages;
# unpack them once (under a lock: the two builds may start side by side).
mkdir -p build/third_party
flock build/third_party/.fetch.lock sh -c '
    sh cmake/fetch-libjpeg-turbo-source.sh "$1/build/third_party/libjpeg-turbo-src" &&
    sh cmake/fetch-libsodium-source.sh "$1/build/third_party/libsodium-src"' - "$source_dir"

if [ "$which" != win64 ]; then
    cmake --preset win32 >/dev/null
    cmake --build build/win32 -j2 --target Launcher
fi
if [ "$which" != win32 ]; then
    cmake --preset win64 >/dev/null
    cmake --build build/win64 -j2
fi
