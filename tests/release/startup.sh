#!/usr/bin/env bash
# Without a brand file the release programs start up as the programs the
# end-to-end tests run: the start-up cases every platform shares, on the
# Linux program from its archive and, under Wine, on the 64-bit Launcher.exe
# from its zip. Neither has the test journal, so the cases see them on the
# screen (under Wine a small program reads the boxes' text); what only the
# journal would tell is left out, each with a line. The Linux program also
# passes the news panel's tests, which need no journal, in their short form
# for a release program: what the release build changes.
# Usage: startup.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

builtin_release
unpacked=$work/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"/{x64,linux}
unzip -q "$dist/$base-windows-x64.zip" -d "$unpacked/x64"
tar -xzf "$dist/$base-linux-x86_64.tar.gz" -C "$unpacked/linux"

# The stand-in game of the cases and the form's layout come from the
# release's own Linux build tree.
tree=${TOLV_RELEASE_BUILD_DIR:-$root/build/release}/builtin/linux-release
if ! check_that "the stand-in game builds" cmake --build "$tree" --target demo_wow_exe >"$work/wow.log" 2>&1; then
    cat "$work/wow.log"
    finish
    exit
fi
wow=$tree/tools/demo/Wow.exe
# What Wine's message boxes say, read by a program in the same Wine session.
box_text=$work/BoxText.exe
if ! check_that "the box reader builds" \
    x86_64-w64-mingw32-gcc -Os -s -o "$box_text" "$root/tests/windows/BoxText.c" >"$work/boxtext.log" 2>&1; then
    cat "$work/boxtext.log"
    finish
    exit
fi

timed() {  # timed COMMAND...: runs it and says how long it took
    local start=$SECONDS status
    "$@"
    status=$?
    echo "  took $((SECONDS - start)) s"
    return $status
}

echo "--- the Linux program"
check_that "the start-up cases pass on the Linux release program" \
    timed bash "$root/tests/e2e/launcher_core.sh" --release "$unpacked/linux/Launcher" "$wow"
# The news panel's tests need no journal: they see the page, the clicks and
# the hand-offs from outside, as for the test builds.
echo "--- the news panel of the Linux program"
check_that "the news panel tests pass on the Linux release program" \
    timed env E2E_LAYOUT="$tree/ui/MainFormLayout.txt" \
    bash "$root/tests/e2e/news_panel.sh" --release "$unpacked/linux/Launcher" "$wow" "$work/news_panel.png"
echo "--- the 64-bit Launcher.exe under Wine"
check_that "the start-up cases pass on the 64-bit release Launcher.exe under Wine" \
    timed env E2E_LAYOUT="$tree/ui/MainFormLayout.txt" \
    bash "$root/tests/windows/run-e2e.sh" --release "$unpacked/x64/Launcher.exe" "$wow" "$box_text"
finish
