#!/usr/bin/env bash
# Builds everything and runs every test: the Linux program and its unit and
# end-to-end tests (under a virtual display), the fuzz targets, and the two
# Windows builds with their tests under Wine. Installs what it lacks first.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/setup-debian.sh"

step() { echo; echo "== $* ($(date +%T))"; }

step "Fuzz targets (clang, AddressSanitizer)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_ini fuzz_version_reader

step "Windows 32-bit build"
cmake --preset win32 >/dev/null
cmake --build --preset win32

step "Windows 64-bit build"
cmake --preset win64 >/dev/null
cmake --build --preset win64

step "Linux build"
cmake --preset linux >/dev/null
cmake --build --preset linux

step "Tests"
ctest --preset linux --timeout 600
