#!/usr/bin/env bash
# A settings file saved as UTF-8, with and without the byte-order mark, or in
# the Turkish code page gives the Windows launcher (the 64-bit build, under
# Wine with the ANSI code page 1254) the same title as the Linux launcher:
# "Şafak Diyarı" and the game's version, in the journal and on the screen;
# and with the mark the first section is read whole (its realm list host
# reaches realmlist.wtf).
# Usage: run-settings-title.sh <win64-build-dir> <linux Launcher program>
set -uo pipefail
usage="usage: run-settings-title.sh <win64-build-dir> <linux-launcher>"
build_dir=$(cd "${1:?$usage}" && pwd)
linux_launcher=$(realpath "${2:?$usage}")
windows_launcher=$build_dir/app/Launcher.exe
wow_exe=$build_dir/tests/windows/WowStub.exe
for f in "$windows_launcher" "$wow_exe"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }
command -v iconv >/dev/null || { echo "iconv is not installed" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)

source "$here/wine-session.sh"
source "$here/turkish-locale.sh"
tolv_turkish_locale "$E2E_TMP" || exit 1

title=$(printf '\xc5\x9eafak Diyar\xc4\xb1')
expected="$title 3.3.5.12340"
body=$(printf '[Options]\r\nLauncherTitle=%s\r\nRealmListURL=logon.turkish.test\r\nLauncherURL=about:blank\r\n' "$title")
realm_list=$(printf 'set realmlist logon.turkish.test\r\nset patchlist logon.turkish.test\r\nset realmlistbn ""\r\nset portal eu\r\n')

# name | how the settings file is saved
files=(
    "utf8|$body"
    "utf8_bom|$(printf '\xef\xbb\xbf')$body"
    "cp1254|$(printf '%s' "$body" | iconv -f UTF-8 -t CP1254)"
)

new_game() {  # new_game NAME PROGRAM SETTINGS: the game folder
    local dir="$E2E_TMP/game-$1"
    mkdir -p "$dir/Data/enGB" "$dir/home"
    cp "$2" "$dir/${2##*/}"
    cp "$wow_exe" "$dir/Wow.exe"
    printf '%s' "$3" >"$dir/Launcher.ini"
    echo "$dir"
}

main_window_title() {  # main_window_title PID: the title of its window of the form's size
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 806x633'; then
            xdotool getwindowname "$w"
            return 0
        fi
    done
    return 1
}

# Runs one launcher until its window shows; sets $seen_title (the journal's)
# and $seen_on_screen (the window's), "none" when it showed none.
run_launcher() {  # run_launcher DIR PROGRAM (Launcher or Launcher.exe)
    local dir=$1 journal=$1/journal.log pid
    seen_title=none seen_on_screen=none
    : >"$journal"
    if [[ $2 == *.exe ]]; then
        e2e_spawn env -C "$E2E_TMP" TOLVENDRIK_TEST_JOURNAL="$(wine_path "$journal")" \
            "$WINE64" "$dir/$2" >/dev/null 2>&1
    else
        e2e_spawn env -C "$E2E_TMP" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
            XDG_DATA_HOME="$dir/home/.local/share" XDG_CACHE_HOME="$dir/home/.cache" \
            TOLVENDRIK_TEST_JOURNAL="$journal" "$dir/$2" >/dev/null 2>&1
    fi
    pid=$E2E_LAST_PID
    if e2e_wait_journal "$journal" $'^shown\t' 60; then
        seen_title=$(e2e_journal_value "$journal" title)
        # The Windows launcher's texts are UTF-8 (a file in its ANSI code
        # page is read into UTF-8); the Linux launcher's are UTF-8 or, where
        # not well-formed, code page 1254 (a whole title in one or the other
        # here).
        if ! printf '%s' "$seen_title" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
            seen_title=$(printf '%s' "$seen_title" | iconv -f CP1254 -t UTF-8)
        fi
        seen_on_screen=$(e2e_poll 15 "the window of process $pid" main_window_title "$pid")
    fi
    e2e_stop "$pid"
}

for f in "${files[@]}"; do
    name=${f%%|*}
    settings=${f#*|}
    linux_dir=$(new_game "linux-$name" "$linux_launcher" "$settings")
    windows_dir=$(new_game "windows-$name" "$windows_launcher" "$settings")
    run_launcher "$linux_dir" Launcher
    check "$name: Linux title" "$seen_title" "$expected"
    check "$name: Linux title on screen" "$seen_on_screen" "$expected"
    run_launcher "$windows_dir" Launcher.exe
    check "$name: Windows title" "$seen_title" "$expected"
    check "$name: Windows title on screen" "$seen_on_screen" "$expected"
    check "$name: Linux realm list (the first section is read)" \
        "$(cat "$linux_dir/Data/enGB/realmlist.wtf" 2>/dev/null)" "$realm_list"
    check "$name: Windows realm list (the first section is read)" \
        "$(cat "$windows_dir/Data/enGB/realmlist.wtf" 2>/dev/null)" "$realm_list"
done

e2e_summary
