#!/usr/bin/env bash
# Without a brand file the release holds today's Tolvendrik launcher: the
# archives' names, the settings file with today's defaults, the version
# resource, and the Linux program in a game folder without a settings file
# titles itself "Tolvendrik", writes the realm list for tolvendrik.com and
# shows the committed artwork.
# Usage: builtin.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

builtin_release
check_that "the archives are named after Tolvendrik and the project's version" \
    same "$(cd "$dist" && ls | LC_ALL=C sort | tr '\n' ' ')" \
    "SHA256SUMS $base-linux-x86_64.tar.gz $base-windows-x64.zip $base-windows-x86.zip "

unpacked=$work/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"/{x64,linux}
unzip -q "$dist/$base-windows-x64.zip" -d "$unpacked/x64"
# What players download stays small: each Windows program at most 1.5 MB.
for a in x86 x64; do
    check_that "$a: Launcher.exe at most 1.5 MB" \
        test "$(unzip -p "$dist/$base-windows-$a.zip" Launcher.exe | wc -c)" -le 1572864
done
tar -xzf "$dist/$base-linux-x86_64.tar.gz" -C "$unpacked/linux"
expected_ini=$'[Options]\r\nLauncherTitle=Tolvendrik\r\nRealmListURL=tolvendrik.com\r\nLauncherURL=http://tolvendrik.com/launcher.php\r\nOptionsURL=http://tolvendrik.com/index.php?module=create\r\nRealmURL=http://tolvendrik.com/index.php?module=online\r\nSupportURL=http://www.facebook.com/tolvendrik\r'
check_that "Launcher.ini holds today's defaults" same "$(cat "$unpacked/x64/Launcher.ini")" "$expected_ini"
check_that "exiftool: product name" same "$(exiftool -s3 -ProductName "$unpacked/x64/Launcher.exe")" "Tolvendrik Launcher"
check_that "exiftool: file version" same "$(exiftool -s3 -FileVersion "$unpacked/x64/Launcher.exe")" "$version.0"

game=$work/game
rm -rf "$game"
mkdir -p "$game/Data/enGB"
cp "$unpacked/linux/Launcher" "$game/"
cp "$unpacked/x64/Launcher.exe" "$game/Wow.exe"

e2e_init
e2e_start_x 1280x1024x24
e2e_start_wm
e2e_spawn env -C "$game" "$game/Launcher"
wid=$(e2e_wait_window_pid "$E2E_LAST_PID" 60)
if check_that "the window is shown" test -n "$wid"; then
    name=$(e2e_poll 20 "the title" sh -c "xdotool getwindowname $wid | grep -F 'Tolvendrik $version.0'")
    check_that "the title is Tolvendrik and the version" same "$name" "Tolvendrik $version.0"
    check_that "the realm list is for tolvendrik.com" same "$(head -n 1 "$game/Data/enGB/realmlist.wtf")" $'set realmlist tolvendrik.com\r'
    # The first paint comes a moment after the map: wait for the artwork.
    e2e_wait 20 "the committed artwork on the screen" committed_artwork_on_screen "$wid"
    check_that "the window shows the committed artwork" committed_artwork_on_screen "$wid"
fi
finish
