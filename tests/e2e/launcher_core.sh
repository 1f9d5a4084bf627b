#!/usr/bin/env bash
# The real launcher in temporary game folders under a virtual display: the
# start-up cases every platform shares (startup_cases.sh), started the Linux
# way.
#
# Usage: launcher_core.sh [--release] LAUNCHER WOW_EXE
#   --release the program is a release build, without the test journal: the
#             cases see it on the screen
#   LAUNCHER  the built Launcher program
#   WOW_EXE   a Windows executable whose FileVersion is "3, 3, 5, 12340"
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/own_network.sh"
source "$here/lib.sh"
source "$here/startup_cases.sh"

startup_seen=journal
if [[ ${1:-} == --release ]]; then
    startup_seen=screen
    shift
fi
launcher_program=$(realpath "${1:?launcher program}")
game_program=$(realpath "${2:?game executable with a version resource}")
program_suffix=""

start_launcher() {  # start_launcher DIR PROGRAM [JOURNAL]
    if seen_on_screen; then
        journal=/dev/null
        e2e_spawn env -C "$E2E_TMP" "$1/$2"
    else
        journal=${3:-$1/journal.log}
        : >"$journal"
        e2e_spawn env -C "$E2E_TMP" TOLVENDRIK_TEST_JOURNAL="$journal" "$1/$2"
    fi
    pid=$E2E_LAST_PID
}

# Without the journal: GTK marks a message box as a dialog and the main
# window as a normal window, and gives the main window the application title
# as its icon name.
gtk_windows_of() {  # gtk_windows_of PID TYPE: PID's visible windows of _NET_WM_WINDOW_TYPE_TYPE
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "= _NET_WM_WINDOW_TYPE_$2\$" && echo "$w"
    done
    return 0
}
screen_main_window() {
    local w
    w=$(gtk_windows_of "$1" NORMAL | head -n 1)
    [[ -n $w ]] && echo "$w"
}
screen_boxes() { gtk_windows_of "$1" DIALOG; }
screen_app_title() {
    local w
    w=$(screen_main_window "$1") &&
        xprop -id "$w" _NET_WM_ICON_NAME | sed -n 's/^_NET_WM_ICON_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p'
}

e2e_init
e2e_start_x
e2e_start_wm

# A pipe in the settings file's place must not hold the start-up (Windows
# has no such files).
startup_title_cases+=(
  "settings file is a pipe|d:enGB|FIFO|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|tolvendrik.com|eu"
)
run_startup_cases

e2e_summary
