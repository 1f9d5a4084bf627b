#!/usr/bin/env bash
# A brand that is not Tolvendrik, end to end: the release for "Eversong Vale"
# gives the archives and sums by their names; the Windows programs are PE32
# and PE32+ to ship (tests/windows/check-pe.sh --shipped), with the brand's
# version resource;
# the Linux program from its archive, and the 64-bit Windows program under
# Wine, each in a game folder without a settings file, write a realm list
# with the brand's host and show the brand's title; the window shows the
# brand's artwork (the screenshots are kept in WORK).
#
# The game executable of the folders is the brand's own Launcher.exe: its
# version resource (2.1.0.0) is what the launcher reads for its title, so
# the title also proves that the project's reader reads the brand's version.
# Usage: brand.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

title="Eversong Vale 2.1.0.0"
realm_list=$'set realmlist logon.eversong.example:3724\r\nset patchlist logon.eversong.example:3724\r\nset realmlistbn ""\r\nset portal eu\r'
dist=$work/dist
rm -rf "$dist"
eversong_brand "$work/eversong.ini"
if ! check_that "the release runs" release "$dist" "$work/eversong.ini"; then
    cat "$work/release.log"
    finish
    exit
fi

base=eversong-vale-launcher-2.1.0
check_that "the archives and sums are there by their names" same "$(cd "$dist" && ls | LC_ALL=C sort | tr '\n' ' ')" \
    "SHA256SUMS $base-linux-x86_64.tar.gz $base-windows-x64.zip $base-windows-x86.zip "
check_that "SHA256SUMS holds the three archives and is right" sh -c "cd '$dist' && [ \$(wc -l <SHA256SUMS) -eq 3 ] && sha256sum -c --quiet SHA256SUMS"

unpacked=$work/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"/{x86,x64,linux}
unzip -q "$dist/$base-windows-x86.zip" -d "$unpacked/x86"
unzip -q "$dist/$base-windows-x64.zip" -d "$unpacked/x64"
tar -xzf "$dist/$base-linux-x86_64.tar.gz" -C "$unpacked/linux"
for a in x86 x64 linux; do
    program=Launcher.exe
    [[ $a == linux ]] && program=Launcher
    check_that "$a: the archive holds $program, Launcher.ini and README.txt" \
        same "$(cd "$unpacked/$a" && ls | tr '\n' ' ')" "$program Launcher.ini README.txt "
    check_that "$a: Launcher.ini holds the brand's options" grep -q "^RealmListURL=logon.eversong.example:3724" "$unpacked/$a/Launcher.ini"
    check_that "$a: Launcher.ini holds the brand's title" grep -q "^LauncherTitle=Eversong Vale" "$unpacked/$a/Launcher.ini"
done
check_that "the Linux README names the oldest glibc" grep -Eq 'glibc 2\.[0-9]+ or newer' "$unpacked/linux/README.txt"
check_that "the Linux Launcher.ini shows the [Linux] section as an example" grep -q "^;\[Linux\]" "$unpacked/linux/Launcher.ini"
check_that "the Linux README tells of the desktop entry" grep -q -- "--install-desktop-entry" "$unpacked/linux/README.txt"
check_that "the Linux program is stripped" sh -c "file '$unpacked/linux/Launcher' | grep -q ', stripped'"

check_pe="$root/tests/windows/check-pe.sh"
check_that "x86: PE32, a GUI program to ship (manifest, system DLLs only, no thread-context imports)" "$check_pe" --shipped "$unpacked/x86/Launcher.exe" pei-i386
check_that "x64: PE32+, a GUI program to ship (manifest, system DLLs only, no thread-context imports)" "$check_pe" --shipped "$unpacked/x64/Launcher.exe" pei-x86-64
for a in x86 x64; do
    exe=$unpacked/$a/Launcher.exe
    check_that "$a: at most 1.5 MB" test "$(stat -c %s "$exe")" -le 1572864
    check_that "$a: no symbols" sh -c "x86_64-w64-mingw32-objdump -t '$exe' | grep -qx 'no symbols'"
    check_that "$a: no link time in the header" sh -c "x86_64-w64-mingw32-objdump -p '$exe' | grep -q '^Time/Date.*Jan  1 .*1970\\|^Time/Date.*00000000'"
    # exiftool reads the version resource on its own.
    check_that "$a: exiftool: product name" same "$(exiftool -s3 -ProductName "$exe")" "Eversong Vale Launcher"
    check_that "$a: exiftool: product version" same "$(exiftool -s3 -ProductVersion "$exe")" "2.1.0.0"
    check_that "$a: exiftool: file version" same "$(exiftool -s3 -FileVersionNumber "$exe")" "2.1.0.0"
    check_that "$a: exiftool: company" same "$(exiftool -s3 -CompanyName "$exe")" "Eversong Vale"
done

# A game folder without a settings file; Wow.exe is the brand's own program.
game_folder() {  # game_folder DIR PROGRAM...
    local dir=$1
    shift
    rm -rf "$dir"
    mkdir -p "$dir/Data/enGB"
    cp "$@" "$dir/"
    cp "$unpacked/x64/Launcher.exe" "$dir/Wow.exe"
}

# The wordmark at the foot of the window is the brand's, not Tolvendrik's:
# the shot there is near the brand's background and far from the default one.
artwork_is_brand() {  # artwork_is_brand SHOT LEFT TOP
    local shot=$1 left=$2 top=$3 crop brand default
    crop="360x36+330+597"
    convert "$shot" -crop "360x36+$((left + 330))+$((top + 597))" +repage "$work/wordmark.png"
    convert "${TOLV_RELEASE_BUILD_DIR:-$root/build/release}/brand-eversong/linux-release/brand/ui/artwork/generated/background.jpg" \
        -crop "$crop" +repage "$work/wordmark-brand.png"
    convert "$root/ui/artwork/generated/background.jpg" -crop "$crop" +repage "$work/wordmark-default.png"
    brand=$(compare -metric RMSE "$work/wordmark.png" "$work/wordmark-brand.png" null: 2>&1 | sed 's/ .*//')
    default=$(compare -metric RMSE "$work/wordmark.png" "$work/wordmark-default.png" null: 2>&1 | sed 's/ .*//')
    echo "  wordmark distance: to the brand's $brand, to the default $default"
    awk -v b="$brand" -v d="$default" 'BEGIN { exit !(b * 3 < d) }'
}

# Takes a screenshot to SHOT and tells whether the window WID shows the
# brand's wordmark there.
brand_on_screen() {  # brand_on_screen WID SHOT
    local left top w h
    read -r left top w h <<<"$(e2e_window_geometry "$1")" || return
    import -display "$DISPLAY" -window root "$2" && artwork_is_brand "$2" "$left" "$top"
}

# --- Linux ----------------------------------------------------------------
linux_run() {
    local game=$work/linux-game wid name
    game_folder "$game" "$unpacked/linux/Launcher"
    e2e_init
    e2e_start_x 1280x1024x24
    e2e_start_wm
    e2e_spawn env -C "$game" "$game/Launcher"
    wid=$(e2e_wait_window_pid "$E2E_LAST_PID" 60)
    check_that "Linux: the window is shown" test -n "$wid" || return
    name=$(e2e_poll 20 "the title" sh -c "xdotool getwindowname $wid | grep -F '$title'")
    check_that "Linux: the window's title is the brand's" same "$name" "$title"
    check_that "Linux: the realm list holds the brand's host" same "$(cat "$game/Data/enGB/realmlist.wtf")" "$realm_list"
    # The first paint comes a moment after the map: wait for the wordmark.
    e2e_wait 20 "the brand's artwork on the screen" brand_on_screen "$wid" "$work/linux-window.png"
    check_that "Linux: the window shows the brand's artwork" brand_on_screen "$wid" "$work/linux-window.png"
    echo "  screenshot: $work/linux-window.png"
    e2e_cleanup
}

# --- Windows, 64-bit, under Wine -------------------------------------------
# Runs in a subshell (the Wine session's clean-up is its own); the counts of
# its checks come back through a file, however it ends.
wine_run_case() (
    local game=$work/wine-game wid name
    game_folder "$game" "$unpacked/x64/Launcher.exe"
    source "$root/tests/windows/wine-session.sh"
    # After the session's own trap, which this one keeps.
    trap 'echo "$E2E_PASSED $E2E_FAILED" >"$work/wine-counts"; wine_session_end' EXIT
    (cd "$game" && exec "$WINE64" "$game/Launcher.exe" >/dev/null 2>&1) &
    local pid=$!
    wid=$(e2e_poll 120 "the launcher's window under Wine" sh -c "xdotool search --onlyvisible --name '^$title\$' | tail -n 1")
    check_that "Wine: a window with the brand's title is shown" test -n "$wid" || { kill $pid; return; }
    check_that "Wine: the realm list holds the brand's host" same "$(cat "$game/Data/enGB/realmlist.wtf")" "$realm_list"
    e2e_wait 60 "the brand's artwork on the screen" brand_on_screen "$wid" "$work/wine-window.png"
    check_that "Wine: the window shows the brand's artwork" brand_on_screen "$wid" "$work/wine-window.png"
    echo "  screenshot: $work/wine-window.png"
    kill $pid 2>/dev/null
)

linux_run
if command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; then
    rm -f "$work/wine-counts"
    wine_run_case
    read -r E2E_PASSED E2E_FAILED <"$work/wine-counts" 2>/dev/null || E2E_FAILED=$((E2E_FAILED + 1))
fi
finish
