#!/usr/bin/env bash
# Builds everything and runs every test: the Linux program and its unit and
# end-to-end tests (under a virtual display), the fuzz targets, the two
# Windows builds (the first Windows test) and their tests under Wine, the
# release kit's tests, and the unit tests once more under AddressSanitizer
# and UndefinedBehaviorSanitizer. Installs what it lacks first.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/setup-debian.sh"

step() { echo; echo "== $* ($(date +%T))"; }

# Every build tree compiles through ccache, so that what the test builds
# compiled, the release builds take from the cache (cmake/ccache-in-tree.sh).
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}

step "Fuzz targets (clang, AddressSanitizer)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets

step "Linux build"
cmake --preset linux >/dev/null
cmake --build --preset linux

# Tests run side by side as far as what they share allows: each end-to-end
# test has a display, a home and a page server of its own, and the tests that
# share something (a release build tree) hold a resource lock. The Windows
# builds are the first of the Windows tests (windows.build), so they compile
# while the Linux tests run; the release kit's tests (label release) follow
# them, and build the three release programs for three brands in
# build/release.
jobs=$(( $(nproc) + 1 ))
step "Tests, $jobs at a time"
ctest --preset linux --timeout 600 --parallel "$jobs"

# The unit tests again in the debug build with the sanitizers. The end-to-end
# tests, the fuzz runs and the Windows tests ran above, against the builds
# they are meant for; the tests that drive GTK and WebKit on a display are
# left out here, since the toolkits keep caches for the process's life that
# the leak check would report.
step "Unit tests under AddressSanitizer (linux-debug)"
# Only the unit tests are built (target unit_tests): benchmarks measure
# nothing useful under the sanitizers, and the programs the left-out tests
# drive would be built for nothing. The display tests' programs are not
# built, so their placeholders (<program>_NOT_BUILT) are left out too.
cmake --preset linux-debug -DTOLV_BUILD_BENCH=OFF >/dev/null
cmake --build --preset linux-debug --target unit_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/linux-debug --output-on-failure --timeout 600 --parallel "$jobs" \
    -LE 'e2e|fuzz|windows|release|x11|webkit' -E '_NOT_BUILT$'
