#!/usr/bin/env bash
# The 64-bit Launcher.exe under Wine in game folders named in Cyrillic,
# Turkish and Japanese (C:\Игры\WoW, C:\Oyunlar Şükrü\WoW, C:\ゲーム\WoW),
# each under the ANSI code pages 1252, 1251, 1254 and 932 (Wine takes the
# page from LANG): most of these names are outside the page they run under.
# Each case checks the title (journal and screen), realmlist.wtf, Play (the
# stand-in game's working folder and command line) and a link (the Options
# button, handed to a recording browser). One Wine prefix for the table.
# Usage: run-folder-names.sh <win64-build-dir> <folder for the compiled locales>
set -uo pipefail
usage="usage: run-folder-names.sh <win64-build-dir> <locale-folder>"
build_dir=$(cd "${1:?$usage}" && pwd)
locale_dir=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
launcher_exe=$build_dir/app/Launcher.exe
wow_exe=$build_dir/tests/windows/WowStub.exe
code_page_exe=$build_dir/tests/windows/CodePage.exe
for f in "$launcher_exe" "$wow_exe" "$code_page_exe"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

# locale | the ANSI code page Wine gives it
pages=("en_US 1252" "ru_RU 1251" "tr_TR 1254" "ja_JP 932")
source "$here/turkish-locale.sh"
mkdir -p "$locale_dir" && locale_dir=$(cd "$locale_dir" && pwd)
for p in "${pages[@]}"; do
    tolv_compile_locale "${p%% *}" "$locale_dir" || exit 1
done
source "$here/wine-session.sh"
source "$here/../e2e/startup_cases.sh"

folders=("Игры" "Oyunlar Şükrü" "ゲーム")
title="Şafak Diyarı"
drive_c=$WINEPREFIX/drive_c

# The default browser: Wine's winebrowser runs the first command of its
# Browsers list, here one that writes each address it gets into a log.
handoffs=$E2E_TMP/handoffs.log
: >"$handoffs"
browser=$E2E_TMP/browser.sh
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/../e2e/news/recording-browser.sh" "$handoffs" >"$browser"
chmod +x "$browser"
wine_run 30 reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$browser" /f >/dev/null 2>&1

# Wine reads a file's name in the locale's character set: UTF-8 here.
with_locale() {  # with_locale LOCALE COMMAND...
    local name=$1
    shift
    LANG=$name.UTF-8 LC_ALL= LC_CTYPE= "$@"
}

folder_case() {  # folder_case LOCALE CODEPAGE FOLDER N
    local loc=$1 page=$2 folder=$3 n=$4 dir game_path journal report left top expected
    dir=$drive_c/$folder/WoW
    rm -rf "${drive_c:?}/$folder"
    mkdir -p "$dir/Data/enGB"
    cp "$launcher_exe" "$dir/Launcher.exe"
    cp "$wow_exe" "$dir/Wow.exe"
    printf '[Options]\r\nLauncherTitle=%s\r\nRealmListURL=logon%s.test\r\nLauncherURL=about:blank\r\nOptionsURL=http://options.test/%s\r\n' \
        "$title" "$n" "$n" >"$dir/Launcher.ini"
    game_path="C:\\$folder\\WoW"
    expected="$title 3.3.5.12340"
    journal=$E2E_TMP/journal-$n.log
    : >"$journal"

    e2e_spawn env -C "$E2E_TMP" LANG="$loc.UTF-8" LC_ALL= LC_CTYPE= \
        TOLVENDRIK_TEST_JOURNAL="$(wine_path "$journal")" "$WINE64" "$dir/Launcher.exe" >"$E2E_TMP/wine-$n.log" 2>&1
    pid=$E2E_LAST_PID
    local what="$folder under $page"
    if ! e2e_wait_journal "$journal" $'^shown\t' 60; then
        check "$what: the window is shown" "$(grep -P '^messagebox' "$journal")" ""
        tail -n 5 "$E2E_TMP/wine-$n.log" >&2
        e2e_stop "$pid"
        return
    fi
    check "$what: title" "$(e2e_journal_value "$journal" title)" "$expected"
    check "$what: title on screen" "$(xdotool getwindowname "$(e2e_wait_window_pid "$pid" 15)" 2>/dev/null)" "$expected"
    check "$what: no message box" "$(grep -c '^messagebox' "$journal")" 0
    check "$what: realm list" "$(od -An -c "$dir/Data/enGB/realmlist.wtf" 2>/dev/null)" \
        "$(realm_bytes "logon$n.test" eu | od -An -c)"

    read -r left top <<<"$(shown_at "$journal")"
    e2e_wait_journal "$journal" '^painted$' 30 >/dev/null
    click_control "$left" "$top" btnOptions
    check_that "$what: Options opened its page" \
        e2e_wait_journal "$handoffs" "^http://options\\.test/$n\$" 20

    click_control "$left" "$top" btnPlay
    report=$dir/started.txt
    if check_that "$what: Play started Wow.exe" e2e_wait_file "$report" 20; then
        check "$what: the game's working folder" "$(sed -n 1p "$report" | tr -d '\r')" "$game_path"
        check "$what: the game's command line" "$(sed -n 2p "$report" | tr -d '\r')" "\"$game_path\\Wow.exe\""
    fi
    check "$what: the launcher ends" "$(e2e_wait_exit "$pid" 20)" 0
    e2e_stop "$pid"
}

n=0
for p in "${pages[@]}"; do
    read -r loc page <<<"$p"
    check "$loc gives the ANSI code page $page" \
        "$(with_locale "$loc" timeout 30 "$WINE64" "$code_page_exe" | tr -d '\r')" "$page"
    for folder in "${folders[@]}"; do
        n=$((n + 1))
        folder_case "$loc" "$page" "$folder" "$n"
    done
done

e2e_summary
