#!/usr/bin/env bash
# Runs the Windows unit tests of the 64-bit build under Wine.
# Usage: run-unit-tests.sh <win64-build-dir>
set -eu
build_dir=${1:?usage: run-unit-tests.sh <win64-build-dir>}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-session.sh"

cd "$build_dir/tests/windows"
status=0
wine_run 300 ./WinPlatformTests.exe --gtest_brief=1 || status=1
wine_run 120 ./WinResourcesTests.exe --gtest_brief=1 || status=1
exit $status
