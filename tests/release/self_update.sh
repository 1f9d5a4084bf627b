#!/usr/bin/env bash
# The release kit's Linux program updates itself (tests/e2e/self_update.sh
# --release): the program release.sh packs from the builtin tree, and the
# same program one version up, linked in that tree from the same objects
# with only the brand's values compiled again (the LauncherNext target,
# which release.sh never builds). Both stripped, as release.sh strips what
# it packs.
#
# Usage: self_update.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source=$(realpath "${1:?source folder}")
out=$(mkdir -p "${2:?output folder}" && realpath "$2")
tree=${TOLV_RELEASE_BUILD_DIR:-$source/build/release}/builtin/linux-release
if [ ! -x "$tree/app/Launcher" ]; then
    echo "skipped: no release build in $tree (release_builtin makes it)"
    exit 77
fi
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
cmake --build "$tree" --target LauncherNext >"$out/build.log" 2>&1 ||
    { tail -n 30 "$out/build.log" >&2; exit 1; }
strip --strip-all -o "$out/Launcher" -- "$tree/app/Launcher"
strip --strip-all -o "$out/LauncherNext" -- "$tree/app/LauncherNext"
demo_wow=$tree/tools/demo/Wow.exe
[ -f "$demo_wow" ] || { echo "skipped: no stand-in game in $tree (release_builtin makes it)"; exit 77; }
# The list writer of the test builds, when there is one; publish.sh builds
# its own otherwise.
[ -x "$source/build/linux/tools/patches/patch_manifest" ] &&
    export TOLV_PATCH_MANIFEST=$source/build/linux/tools/patches/patch_manifest
exec "$source/tests/e2e/self_update.sh" "$out/Launcher" "$out/LauncherNext" "$demo_wow" "$out/shots" --release
