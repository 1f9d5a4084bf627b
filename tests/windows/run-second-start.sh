#!/usr/bin/env bash
# A second start of the 64-bit Launcher.exe under Wine: the first copy is
# minimised with its own button, a second copy is started in the same game
# folder; the second ends without ever showing its window (its journal has
# no "shown") and the first copy's window is back on the screen.
# Usage: run-second-start.sh <win64-build-dir>
set -uo pipefail
build_dir=$(cd "${1:?usage: run-second-start.sh <win64-build-dir>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

launcher_exe=$build_dir/app/Launcher.exe
wow_exe=$build_dir/tests/windows/WowStub.exe
restore_window=$build_dir/tests/windows/RestoreWindow.exe
for f in "$launcher_exe" "$wow_exe" "$restore_window"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

source "$here/wine-session.sh"
folder=$E2E_TMP/games/twice
mkdir -p "$folder/Data/enGB"
cp "$launcher_exe" "$folder/Launcher.exe"
cp "$wow_exe" "$folder/Wow.exe"
printf '[Options]\r\nLauncherURL=about:blank\r\n' >"$folder/Launcher.ini"
title="Tolvendrik 3.3.5.12340"
read -r _ _ form_width _ < <(e2e_layout frmMain)

start_launcher() {  # start_launcher JOURNAL; sets pid
    : >"$1"
    e2e_spawn env -C "$E2E_TMP" TOLVENDRIK_TEST_JOURNAL="$(wine_path "$1")" \
        "$WINE64" "$folder/Launcher.exe" >/dev/null 2>&1
    pid=$E2E_LAST_PID
}

# The launcher's main window: the one of the form's width with the composed
# title (the application window with the same title has no size).
main_window_shown() {
    local w
    for w in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
        xwininfo -id "$w" | grep -q "Width: $form_width\$" && return 0
    done
    return 1
}
# The main window's state as Windows keeps it: "iconic" or "not iconic".
# Without a window manager (Xvfb alone) Wine leaves a minimised window on the
# screen, as it only asks the window manager to iconify it; Windows' own
# state is what says it was minimised.
main_window_state() { wine_run 30 "$restore_window" TolvendrikMainWindow --state-only | tr -d '\r'; }
main_window_iconic() { [ "$(main_window_state)" = iconic ]; }

no_show_in() { ! grep -q $'^shown\t' "$1"; }

first_journal=$E2E_TMP/first.journal
second_journal=$E2E_TMP/second.journal
start_launcher "$first_journal"
first_pid=$pid
if check_that "the first copy starts" e2e_wait_journal "$first_journal" $'^shown\t' 90; then
    read -r left top <<<"$(shown_at "$first_journal")"
    # A click before the first frame would go to a window Wine has not yet
    # put under the pointer.
    e2e_wait_journal "$first_journal" '^painted$' 30
    click_control "$left" "$top" btnMinimize
    check_that "the first window is minimised" e2e_wait 10 "the first window to be minimised" main_window_iconic
    start_launcher "$second_journal"
    # Once the second copy has ended, it can show nothing more: its journal
    # is complete.
    check_that "the second copy ends by itself" e2e_wait_exit "$pid" 60 >/dev/null
    check_that "the second copy ran its start-up" grep -Fxq $'title\t'"$title" "$second_journal"
    check_that "the second copy never showed its window" no_show_in "$second_journal"
    check "the first window is restored" "$(main_window_state)" "not iconic"
    check_that "the first window is back" e2e_wait 10 "the first window to come back" main_window_shown
    check "the first copy runs on" "$(e2e_alive "$first_pid")" yes
fi

e2e_summary
