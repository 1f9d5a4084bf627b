#!/usr/bin/env bash
# The system's version library (Wine's) against our own PE reader, over every
# PE file of Debian's Wine package for 64-bit Windows.
# Usage: run-version-compare.sh <win64-build-dir>
set -eu
build_dir=${1:?usage: run-version-compare.sh <win64-build-dir>}
here=$(cd "$(dirname "$0")" && pwd)

kernel32=$(find /usr/lib -path '*/wine/x86_64-windows/kernel32.dll' 2>/dev/null | head -n 1)
if [ -z "$kernel32" ]; then
    echo "Debian's wine64 files (x86_64-windows) not found" >&2
    exit 1
fi
pe_folder=$(dirname "$kernel32")

source "$here/wine-session.sh"
cd "$build_dir/tests/windows"
wine_run 300 ./VersionCompare.exe "$(wine_path "$pe_folder")"
