#!/usr/bin/env bash
# The GTK window as a process, seen from outside under Xvfb and openbox:
# centred at its size with no frame and its corners cut, its pixels on the
# screen, moved by the window manager when dragged by its top strip, ended by
# Esc with exit status 0, and its journal lines. Also checks that this
# harness leaves no X server or window manager behind.
#
# Usage: gtk_window.sh WINDOW_HOST   (the tolv_gtk_window_host program)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
host=${1:?window host program}

# --- The harness itself -----------------------------------------------------
# Everything it started is gone when its script ends.
pids=$(bash -c 'source "$1"; e2e_init; e2e_start_x; e2e_start_wm; e2e_spawn sleep 100
    echo "${E2E_PIDS[*]} $E2E_TMP"' _ "$here/lib.sh")
read -r -a started <<<"$pids"
tmp=${started[-1]}
unset 'started[-1]'
check "Xvfb, openbox, a program and its waiting shell started" "${#started[@]}" 4
for pid in "${started[@]}"; do
    e2e_wait_pid_gone "$pid" 5
    # An ended process may stay a zombie for a moment, until it is reaped.
    check "process $pid ended with its script" "$(ps -o stat= -p "$pid" | grep -v '^Z')" ""
done
check "the temporary folder is removed" "$([[ -e $tmp ]] && echo present)" ""

# Exit statuses come through, also from inside $(...).
statuses=$(bash -c 'source "$1"; e2e_init
    e2e_spawn sh -c "exit 3"; a=$E2E_LAST_PID
    e2e_spawn sh -c "sleep 0.2"; b=$E2E_LAST_PID
    echo "$(e2e_wait_exit "$b") $(e2e_wait_exit "$a")"' _ "$here/lib.sh")
check "exit statuses" "$statuses" "0 3"

# --- The window --------------------------------------------------------------
e2e_init
e2e_start_x
e2e_start_wm
journal="$E2E_TMP/journal"
e2e_spawn env TOLVENDRIK_TEST_JOURNAL="$journal" "$host"
pid=$E2E_LAST_PID
wid=$(e2e_wait_window_pid "$pid") || e2e_fail "the host showed no window"
check "centred, 806 x 633" "$(e2e_window_geometry "$wid")" "557 223 806 633"
check "no frame" "$(xprop -id "$wid" _NET_FRAME_EXTENTS)" "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"

# The window's first paint is the event to look at it after.
shot="$E2E_TMP/window.png"
painted() { e2e_screenshot "$shot" && [[ $(e2e_pixel "$shot" $((557 + 10)) $((223 + 10))) == "192 40 24" ]]; }
e2e_wait 10 "the window's first paint" painted
check "top left quadrant" "$(e2e_pixel "$shot" $((557 + 10)) $((223 + 10)))" "192 40 24"
check "bottom right quadrant" "$(e2e_pixel "$shot" $((557 + 805)) $((223 + 632)))" "224 208 112"
check "row 5 is whole" "$(e2e_pixel "$shot" 557 $((223 + 5)))" "192 40 24"
[[ $(e2e_pixel "$shot" 557 223) != "192 40 24" ]] || check "corner cut" "drawn" "background"
[[ $(e2e_pixel "$shot" $((557 + 805)) 223) != "32 160 64" ]] || check "right corner cut" "drawn" "background"

# Dragged by the top strip with the middle button: the window manager moves it.
xdotool mousemove $((557 + 300)) $((223 + 10)) mousedown 2
e2e_drag_to "$wid" $((557 + 320)) $((223 + 25)) "577 238 806 633" &&
    e2e_drag_to "$wid" $((557 + 340)) $((223 + 40)) "597 253 806 633"
xdotool mouseup 2
check "moved by the drag" "$(e2e_wait_geometry "$wid" "597 253 806 633" 5)" "597 253 806 633"

xdotool windowactivate --sync "$wid" key Escape
check "Esc ends it with status 0" "$(e2e_wait_exit "$pid")" 0
check "journal" "$(cat "$journal")" \
    "$(printf 'title\tWindow host\ncaption\tTolvendrik window host\nshown\t557\t223\npainted\nquit')"

e2e_summary
