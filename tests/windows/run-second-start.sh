#!/usr/bin/env bash
# A second start of the 64-bit Launcher.exe under Wine: the first copy is
# minimised with its own button, a second copy is started in the same game
# folder; the second ends without ever showing its window (its journal has
# no "shown") and the first copy's window is back on the screen.
# Usage: run-second-start.sh <win64-build-dir>
set -uo pipefail
build_dir=$(cd "${1:?usage: run-second-start.sh <win64-build-dir>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

launcher_exe=$build_dir/launcher/Launcher.exe
wow_exe=$build_dir/tests/windows/WowStub.exe
for f in "$launcher_exe" "$wow_exe"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

. "$here/wine-session.sh"
folder=$wine_session_dir/games/twice
mkdir -p "$folder/Data/enGB"
cp "$launcher_exe" "$folder/Launcher.exe"
cp "$wow_exe" "$folder/Wow.exe"
printf '[Options]\r\nLauncherURL=about:blank\r\n' >"$folder/Launcher.ini"
title="Tolvendrik 3.3.5.12340"
passed=0
failed=0
pids=()

check() {  # check <description> <command...>
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}

start_launcher() {  # start_launcher <journal>; sets last_pid
    (cd "$wine_session_dir" && TOLVENDRIK_TEST_JOURNAL=$(wine_path "$1") exec "$WINE64" "$folder/Launcher.exe" \
        >/dev/null 2>&1) &
    last_pid=$!
    pids+=("$last_pid")
}

wait_journal() {  # wait_journal <journal> <regex> [seconds]
    local i
    for ((i = 0; i < ${3:-30} * 10; i++)); do
        grep -Eq "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

wait_exit() {  # wait_exit <pid> [seconds]
    local i
    for ((i = 0; i < ${2:-20} * 10; i++)); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The launcher's main window: the 806 x 633 one with the composed title (the
# application window with the same title has no size).
main_window_shown() {
    local w
    for w in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
        xwininfo -id "$w" | grep -q 'Width: 806' && return 0
    done
    return 1
}
main_window_gone() { ! main_window_shown; }

wait_for() {  # wait_for <seconds> <command...>
    local i limit=$1
    shift
    for ((i = 0; i < limit * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

no_show_in() { ! grep -q $'^shown\t' "$1"; }

first_journal=$wine_session_dir/first.journal
second_journal=$wine_session_dir/second.journal
start_launcher "$first_journal"
first_pid=$last_pid
if wait_journal "$first_journal" $'^shown\t' 90; then
    read -r left top <<<"$(grep -P '^shown\t' "$first_journal" | tail -n 1 | cut -f2,3 --output-delimiter=' ')"
    sleep 1
    # The minimise button.
    xdotool mousemove $((left + 766)) $((top + 14)) sleep 0.2 click 1
    check "the first window is minimised" wait_for 10 main_window_gone
    start_launcher "$second_journal"
    check "the second copy ends by itself" wait_exit "$last_pid" 60
    check "the second copy ran its start-up" grep -Fxq $'title\t'"$title" "$second_journal"
    check "the second copy never showed its window" no_show_in "$second_journal"
    check "the first window is back" wait_for 10 main_window_shown
    check "the first copy runs on" kill -0 "$first_pid"
else
    check "the first copy starts" false
fi

for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null && wait_exit "$pid" 10
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
