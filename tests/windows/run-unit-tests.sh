#!/usr/bin/env bash
# Runs the Windows unit tests of the 64-bit build under Wine.
# Usage: run-unit-tests.sh <win64-build-dir>
set -eu
build_dir=${1:?usage: run-unit-tests.sh <win64-build-dir>}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-session.sh"

# Linux links in a game folder, which Wine shows as plain folders (its
# CreateSymbolicLinkW makes none): the patch disk must still see where they
# lead (WinPatchSystemTest.cpp).
links=$wine_session_dir/links
mkdir -p "$links/game/Interface" "$links/outside"
echo "not the game's" >"$links/outside/secret.txt"
ln -s ../outside "$links/game/Data"
ln -s Interface "$links/game/AddOns"
TOLV_LINK_FIXTURE="Z:$(printf '%s' "$links/game" | tr / '\\')"
export TOLV_LINK_FIXTURE

# A patch list signed by Debian's minisign with the test keys, for the
# patch core as built for Windows (its libsodium).
keys=$here/../../launcher/patches/tests/keys
signed=$wine_session_dir/signed
mkdir -p "$signed"
printf '{"format": 1, "version": 7, "files": []}\n' >"$signed/manifest.json"
cp "$keys/test.pub" "$signed/test.pub"
minisign -S -q -s "$keys/test.key" -t "windows test" -m "$signed/manifest.json" -x "$signed/manifest.json.minisig"
minisign -S -q -l -s "$keys/test.key" -t "windows test" -m "$signed/manifest.json" -x "$signed/legacy.minisig"
minisign -S -q -s "$keys/other.key" -t "windows test" -m "$signed/manifest.json" -x "$signed/other.minisig"
TOLV_SIGNED_FIXTURE="Z:$(printf '%s' "$signed" | tr / '\\')"
export TOLV_SIGNED_FIXTURE

# A disk with no room for a download: a small tmpfs, where mounting one is
# allowed (as root).
full_disk=$wine_session_dir/full-disk
mkdir -p "$full_disk"
if mount -t tmpfs -o size=128k tolv-full-disk "$full_disk" 2>/dev/null; then
    trap 'umount "$full_disk"; wine_session_end' EXIT
    TOLV_FULL_DISK_FIXTURE="Z:$(printf '%s' "$full_disk" | tr / '\\')"
    export TOLV_FULL_DISK_FIXTURE
fi

cd "$build_dir/tests/windows"
status=0
wine_run 300 ./WinPlatformTests.exe --gtest_brief=1 || status=1
wine_run 120 ./WinResourcesTests.exe --gtest_brief=1 || status=1
exit $status
