#!/usr/bin/env bash
# The system's profile functions (Wine's GetPrivateProfileStringA) against our
# own profile reader, over one table of generated settings files.
# Usage: run-profile-compare.sh <win64-build-dir> [-v]
set -eu
build_dir=${1:?usage: run-profile-compare.sh <win64-build-dir> [-v]}
shift
here=$(cd "$(dirname "$0")" && pwd)

source "$here/wine-session.sh"
cd "$build_dir/tests/windows"
wine_run 300 ./ProfileCompare.exe "$@"
