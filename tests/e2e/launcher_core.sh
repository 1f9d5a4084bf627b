#!/usr/bin/env bash
# The real launcher in temporary game folders under a virtual display: the
# start-up cases every platform shares (startup_cases.sh), started the Linux
# way.
#
# Usage: launcher_core.sh LAUNCHER WOW_EXE
#   LAUNCHER  the built Launcher program
#   WOW_EXE   a Windows executable whose FileVersion is "3, 3, 5, 12340"
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/own_network.sh"
source "$here/lib.sh"
source "$here/startup_cases.sh"

launcher_program=$(realpath "${1:?launcher program}")
game_program=$(realpath "${2:?game executable with a version resource}")
program_suffix=""

start_launcher() {  # start_launcher DIR PROGRAM [JOURNAL]
    journal=${3:-$1/journal.log}
    : >"$journal"
    e2e_spawn env -C "$E2E_TMP" TOLVENDRIK_TEST_JOURNAL="$journal" "$1/$2"
    pid=$E2E_LAST_PID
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
