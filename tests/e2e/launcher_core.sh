#!/usr/bin/env bash
# The real launcher in temporary game folders under a virtual display: the
# title it composes, the realm list it writes, the message on an incomplete
# game folder, a read-only realm list, and a second copy.
#
# Usage: launcher_core.sh LAUNCHER WOW_EXE
#   LAUNCHER  the built Launcher program
#   WOW_EXE   a Windows executable whose FileVersion is "3, 3, 5, 12340"
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable with a version resource}")
failures=0
passes=0

check() {  # check WHAT ACTUAL EXPECTED
    if [[ "$2" == "$3" ]]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$3" "$2" >&2
        return 1
    fi
}

realm_bytes() {  # realm_bytes HOST PORTAL
    printf 'set realmlist %s\r\nset patchlist %s\r\nset realmlistbn ""\r\nset portal %s\r\n' "$1" "$1" "$2"
}

# A game folder: the launcher (copied, so that its own folder is the game
# folder), Wow.exe and Data.
new_game() {
    local dir="$E2E_TMP/game-$1" program=${2:-Launcher}
    mkdir -p "$dir/Data"
    cp "$launcher" "$dir/$program"
    cp "$wow" "$dir/Wow.exe"
    echo "$dir"
}

journal_value() {  # journal_value FILE KEY: the last value logged for KEY
    awk -F'\t' -v k="$2" '$1 == k { v = $2 } END { print v }' "$1" 2>/dev/null
}

wait_for_journal() {  # wait_for_journal FILE PATTERN [TIMEOUT]
    e2e__poll "${3:-15}" "'$2' in $1" grep -m1 -P "$2" "$1" >/dev/null
}

# Starts the launcher of a game folder from another current directory;
# sets $pid and $journal.
start_launcher() {
    local dir=$1 program=${2:-Launcher}
    journal="$dir/journal.log"
    : >"$journal"
    export TOLVENDRIK_TEST_JOURNAL="$journal"
    cd "$E2E_TMP"
    e2e_spawn "$dir/$program"
    pid=$E2E_LAST_PID
    unset TOLVENDRIK_TEST_JOURNAL
}

stop_launcher() {
    kill "$1" 2>/dev/null
    e2e__wait_pid_gone "$1" 5 || kill -9 "$1" 2>/dev/null
}

e2e_init
e2e_start_x
e2e_start_wm

# --- Title and realm list -------------------------------------------------
# name | Data entries (d:folder f:file) | settings file content ('-' none) |
# program name | expected title | realm list path | host | portal
cases=(
  "enGB|d:enGB|-|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|tolvendrik.com|eu"
  "enUS|d:enUS|-|Launcher|Tolvendrik 3.3.5.12340|Data/enUS/realmlist.wtf|tolvendrik.com|us"
  "ENUS keeps its case|d:ENUS|-|Launcher|Tolvendrik 3.3.5.12340|Data/ENUS/realmlist.wtf|tolvendrik.com|us"
  "deDE has no portal|d:deDE|-|Launcher|Tolvendrik 3.3.5.12340|Data/deDE/realmlist.wtf|tolvendrik.com|"
  "only files in Data|f:common.MPQ f:patch.MPQ|-|Launcher|Tolvendrik 3.3.5.12340|realmlist.wtf|tolvendrik.com|"
  "only hidden folders|d:.cache d:.enGB|-|Launcher|Tolvendrik 3.3.5.12340|realmlist.wtf|tolvendrik.com|"
  "empty RealmListURL|d:enGB|[Options]\nRealmListURL=\n|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf||eu"
  "keys in other case|d:enGB|[options]\nlaunchertitle=My Realm\nREALMLISTURL=logon.example.org\n|Launcher|My Realm 3.3.5.12340|Data/enGB/realmlist.wtf|logon.example.org|eu"
  "quoted values|d:enGB|[Options]\nLauncherTitle='Quoted Realm'\nRealmListURL=\"logon.quoted.org\"\n|Launcher|Quoted Realm 3.3.5.12340|Data/enGB/realmlist.wtf|logon.quoted.org|eu"
  "settings file is a folder|d:enGB|DIR|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|tolvendrik.com|eu"
  "settings file is a pipe|d:enGB|FIFO|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|tolvendrik.com|eu"
  "renamed MyLauncher reads MyLauncher.ini|d:enGB|[Options]\nLauncherTitle=Mine\nRealmListURL=logon.mine.org\n|MyLauncher|Mine 3.3.5.12340|Data/enGB/realmlist.wtf|logon.mine.org|eu"
)
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name entries ini program title path host portal <<<"$c"
    n=$((n + 1))
    dir=$(new_game "$n" "$program")
    for e in $entries; do
        case $e in
            d:*) mkdir -p "$dir/Data/${e#d:}" ;;
            f:*) echo data >"$dir/Data/${e#f:}" ;;
        esac
    done
    case $ini in
        -) ;;
        DIR) mkdir "$dir/$program.ini" ;;
        FIFO) mkfifo "$dir/$program.ini" ;;
        *) printf "$ini" >"$dir/$program.ini" ;;
    esac
    # A decoy: the renamed program must not read Launcher.ini.
    [[ $program != Launcher ]] && printf '[Options]\nLauncherTitle=Wrong\n' >"$dir/Launcher.ini"

    start_launcher "$dir" "$program"
    if wait_for_journal "$journal" '^shown\t'; then
        check "$name: application title" "$(journal_value "$journal" title)" "$title"
        check "$name: window caption" "$(journal_value "$journal" caption)" "$title"
        wid=$(e2e_wait_window_pid "$pid" 15)
        check "$name: title on screen" "$(xdotool getwindowname "$wid" 2>/dev/null)" "$title"
    else
        check "$name: window shown" "no" "yes"
    fi
    check "$name: realm list bytes" "$(od -An -c "$dir/$path" 2>/dev/null)" "$(realm_bytes "$host" "$portal" | od -An -c)"
    check "$name: no message box" "$(grep -c '^messagebox' "$journal")" "0"
    stop_launcher "$pid"
done

# --- Names resolved whatever their letter case ---------------------------
dir=$(new_game case)
mv "$dir/Wow.exe" "$dir/WoW.exe"
mv "$dir/Data" "$dir/data"
mkdir -p "$dir/data/enGB"
printf 'old\r\n' >"$dir/data/enGB/RealmList.WTF"
printf '[OPTIONS]\nLauncherTitle=Cased\n' >"$dir/LAUNCHER.INI"
start_launcher "$dir"
wait_for_journal "$journal" '^shown\t' || true
check "letter case: title" "$(journal_value "$journal" title)" "Cased 3.3.5.12340"
check "letter case: written over the existing file" "$(od -An -c "$dir/data/enGB/RealmList.WTF")" \
    "$(realm_bytes tolvendrik.com eu | od -An -c)"
check "letter case: no second file" "$(ls "$dir/data/enGB" | tr '\n' ' ')" "RealmList.WTF "
stop_launcher "$pid"

# --- An incomplete game folder -------------------------------------------
for broken in "no Wow.exe" "a folder named Wow.exe" "no Data" "a file named Data"; do
    dir=$(new_game "broken-${broken// /-}")
    case $broken in
        "no Wow.exe") rm "$dir/Wow.exe" ;;
        "a folder named Wow.exe") rm "$dir/Wow.exe" && mkdir "$dir/Wow.exe" ;;
        "no Data") rmdir "$dir/Data" ;;
        "a file named Data") rmdir "$dir/Data" && echo x >"$dir/Data" ;;
    esac
    start_launcher "$dir"
    if wait_for_journal "$journal" '^messagebox\t'; then
        check "$broken: message box" "$(grep '^messagebox' "$journal")" \
            "$(printf 'messagebox\t64\tTolvendrik Launcher\tTolvendrik Launcher must be in the same folder with WoW.exe')"
        box=$(e2e_wait_window_name '^Tolvendrik Launcher$' 10)
        check "$broken: still running while the box is open" "$(kill -0 "$pid" 2>/dev/null && echo yes)" "yes"
        xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null ||
            xdotool key --window "$box" Return
        check "$broken: ends once the box is closed" "$(e2e_wait_exit "$pid" 15)" "0"
    else
        check "$broken: message box shown" "no" "yes"
    fi
    check "$broken: no title composed" "$(journal_value "$journal" title)" "World of Warcraft"
    check "$broken: no realm list" "$(find "$dir" -iname realmlist.wtf | wc -l)" "0"
    stop_launcher "$pid"
done

# --- A read-only realm list ----------------------------------------------
dir=$(new_game readonly)
mkdir -p "$dir/Data/enGB"
printf 'set realmlist old.example\r\n' >"$dir/Data/enGB/realmlist.wtf"
chmod a-w "$dir/Data/enGB/realmlist.wtf"
start_launcher "$dir"
if wait_for_journal "$journal" '^messagebox\t'; then
    check "read-only: error box" "$(grep '^messagebox' "$journal")" \
        "$(printf 'messagebox\t16\tTolvendrik 3.3.5.12340\tFile access denied.')"
    box=$(e2e_wait_window_name '^Tolvendrik 3.3.5.12340$' 10)
    xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null || xdotool key Return
    wait_for_journal "$journal" '^shown\t' 10 && check "read-only: the window opens" yes yes ||
        check "read-only: the window opens" no yes
else
    check "read-only: error box shown" "no" "yes"
fi
check "read-only: file unchanged" "$(cat "$dir/Data/enGB/realmlist.wtf")" "$(printf 'set realmlist old.example\r')"
stop_launcher "$pid"

# --- One copy at a time ----------------------------------------------------
dir=$(new_game single)
mkdir -p "$dir/Data/enGB"
left=$(pgrep -f "$E2E_TMP/game-" | tr '\n' ' ')
check "no copy left from the cases above" "$left" ""
start_launcher "$dir"
first=$pid
wait_for_journal "$journal" '^shown\t' || check "first copy shown" no yes
sleep 1
check "first copy runs" "$(kill -0 "$first" 2>/dev/null && echo yes)" "yes" || cat "$journal" >&2
printf 'stale\r\n' >"$dir/Data/enGB/realmlist.wtf"
start_launcher "$dir"
second=$pid
check "second copy ends by itself" "$(e2e_wait_exit "$second" 15)" "0"
check "second copy rewrote the realm list" "$(od -An -c "$dir/Data/enGB/realmlist.wtf")" \
    "$(realm_bytes tolvendrik.com eu | od -An -c)"
check "first copy runs on" "$(kill -0 "$first" 2>/dev/null && echo yes)" "yes"
kill -9 "$first"
e2e__wait_pid_gone "$first" 5
start_launcher "$dir"
third=$pid
wait_for_journal "$journal" '^shown\t' || true
sleep 1
check "a copy after the first was killed runs" "$(kill -0 "$third" 2>/dev/null && echo yes)" "yes"
stop_launcher "$third"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
