#!/usr/bin/env bash
# Builds everything and runs every test: the Linux program and its
# end-to-end and display tests (under a virtual display), the fuzz targets,
# the two Windows builds (the first Windows test) and their tests under Wine,
# the release kit's tests, and the unit tests, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what it lacks first.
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
# The unit tests run once, in the sanitizer build below, which checks more of
# what they do; this tree builds what the other tests run (TOLV_UNIT_TESTS).
# The benchmarks are measured by hand, never run by a test: not built here.
# No debug information, as in the release build, which takes this tree's
# objects from the compiler cache.
cmake --preset linux -DTOLV_UNIT_TESTS=OFF -DTOLV_TESTS_PER_PROGRAM=ON -DTOLV_BUILD_BENCH=OFF \
    -DTOLV_DEBUG_INFO=OFF >/dev/null
cmake --build --preset linux

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, in the
# debug build (clang). Only they are built (target unit_tests): benchmarks
# measure nothing useful under the sanitizers, and the programs of the other
# tests run in the everyday tree, against the builds they are meant for;
# so do the tests that drive GTK and WebKit on a display, since the toolkits
# keep caches for the process's life that the leak check would report. Their
# programs are not built here, so their placeholders (<program>_NOT_BUILT)
# are left out. Each program runs whole, as one test (TOLV_TESTS_PER_PROGRAM):
# a sanitized process for each case would cost more than the cases.
#
# The build compiles beside the tests below, at a lower priority: it takes
# the processor time they leave (while they wait for a window, a page or
# Wine) without slowing them down. Its tests run after them, on a machine of
# their own.
mkdir -p build
sanitizer_log=build/linux-debug.build.log
(
    cmake --preset linux-debug -DTOLV_BUILD_BENCH=OFF -DTOLV_TESTS_PER_PROGRAM=ON >/dev/null &&
        nice -n 10 cmake --build --preset linux-debug --target unit_tests
) >"$sanitizer_log" 2>&1 &
sanitizer_build=$!

# Tests run side by side as far as what they share allows: each end-to-end
# test has a display, a home and a page server of its own, and the tests that
# share something (a release build tree) hold a resource lock. The Windows
# builds are the first of the Windows tests (windows.build32 and
# windows.build), so they compile while the Linux tests run; the release
# kit's tests (label release) follow the 32-bit one, and build the three
# release programs for three brands in build/release. The unit test programs
# left to the sanitizer pass are not listed here.
jobs=$(( $(nproc) + 1 ))
step "Tests, $jobs at a time"
status=0
ctest --preset linux --timeout 600 --parallel "$jobs" -E '_NOT_BUILT$' || status=$?

step "Unit tests under AddressSanitizer (linux-debug)"
if ! wait "$sanitizer_build"; then
    tail -n 60 "$sanitizer_log"
    echo "the sanitizer build failed (all of it: $sanitizer_log)" >&2
    exit 1
fi
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/linux-debug --output-on-failure --timeout 600 --parallel "$jobs" \
    -LE 'e2e|fuzz|windows|release|x11|webkit' -E '_NOT_BUILT$' || status=$?
exit "$status"
