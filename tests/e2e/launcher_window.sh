#!/usr/bin/env bash
# The skinned window of the real launcher under a virtual display with a
# window manager: where it opens, its rounded top corners, the hover and
# pressed looks of its buttons on screen, the drag by the title strip,
# minimising, and the three ways to close it.
#
# Usage: launcher_window.sh LAUNCHER WOW_EXE ARTWORK_DIR [SCREENSHOT]
#   LAUNCHER     the built Launcher program
#   WOW_EXE      a game executable to put beside it
#   ARTWORK_DIR  the folder of the built-in button pictures (*.bmp)
#   SCREENSHOT   where to keep a picture of the whole screen with the window
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable}")
art=$(realpath "${3:?artwork folder}")
keep=${4:-}
failures=0
passes=0

check() {  # check WHAT ACTUAL EXPECTED
    if [[ "$2" == "$3" ]]; then
        passes=$((passes + 1))
        return 0
    fi
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$3" "$2" >&2
    return 1
}

e2e_init
e2e_start_x 1920x1080x24
e2e_start_wm
xsetroot -solid '#000000' 2>/dev/null || true

game="$E2E_TMP/game"
mkdir -p "$game/Data/enGB"
cp "$launcher" "$game/Launcher"
cp "$wow" "$game/Wow.exe"
# The news page plays no part here: an empty page, no network.
printf '[Options]\nLauncherURL=about:blank\n' >"$game/Launcher.ini"

# Starts a launcher; sets $pid, $wid and the window's screen place $wx $wy.
start() {
    cd "$game"
    e2e_spawn "$game/Launcher"
    pid=$E2E_LAST_PID
    wid=$(e2e_wait_window_pid "$pid" 20) || e2e_fail "no window"
    sleep 1.5
    read -r wx wy _ _ < <(e2e_window_geometry "$wid")
}

alive() { kill -0 "$1" 2>/dev/null && [[ $(ps -o stat= -p "$1") != Z* ]] && echo yes || echo no; }

# How many pixels of the window's area at (X, Y) differ from a picture.
differs_from() {  # differs_from PICTURE X Y
    local shot="$E2E_TMP/shot.png" size
    size=$(identify -format '%wx%h' "$1")
    e2e_screenshot "$shot"
    convert "$shot" -crop "${size}+$((wx + $2))+$((wy + $3))" +repage "$E2E_TMP/crop.png"
    compare -metric AE "$E2E_TMP/crop.png" "$1" null: 2>&1 | cut -d' ' -f1
}

# Waits (briefly) until the area shows the picture; prints the difference.
shows() {  # shows PICTURE X Y
    local d
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        d=$(differs_from "$@")
        [[ $d == 0 ]] && break
        sleep 0.3
    done
    echo "$d"
}

# --- Place, outline, looks ---------------------------------------------------
start
check "centred on the screen" "$wx $wy" "557 223"
read -r _ _ ww wh < <(e2e_window_geometry "$wid")
check "size" "$ww $wh" "806 633"
shot="$E2E_TMP/first.png"
e2e_screenshot "$shot"
[[ -n $keep ]] && cp "$shot" "$keep"
check "top-left corner cut away" "$(e2e_pixel "$shot" "$wx" "$wy")" "0 0 0"
check "top-right corner cut away" "$(e2e_pixel "$shot" $((wx + 805)) "$wy")" "0 0 0"
[[ $(e2e_pixel "$shot" "$wx" $((wy + 5))) != "0 0 0" ]] && check "row 5 reaches the edge" yes yes ||
    check "row 5 reaches the edge" no yes
check "Play shows its normal picture" "$(shows "$art/btnPlay_normal.bmp" 679 533)" 0
check "close shows its normal picture" "$(shows "$art/btnExit_normal.bmp" 779 4)" 0

xdotool mousemove $((wx + 730)) $((wy + 570))
check "Play under the pointer shows its hover picture" "$(shows "$art/btnPlay_hover.bmp" 679 533)" 0
xdotool mousemove $((wx + 400)) $((wy + 545))
check "Play shows normal again once the pointer leaves" "$(shows "$art/btnPlay_normal.bmp" 679 533)" 0

xdotool mousemove $((wx + 70)) $((wy + 595)) mousedown 1
check "Options held down shows its pressed picture" "$(shows "$art/btnOptions_down.bmp" 22 580)" 0
xdotool mousemove $((wx + 400)) $((wy + 545))
check "dragged off, Options stays pressed" "$(shows "$art/btnOptions_down.bmp" 22 580)" 0
xdotool mouseup 1
check "released outside, Options is normal" "$(shows "$art/btnOptions_normal.bmp" 22 580)" 0
check "a release outside opens nothing and ends nothing" "$(alive "$pid")" yes

# --- Drag by the title strip ---------------------------------------------------
# Presses BUTTON on the title text and moves the pointer by (DX, DY) in two
# steps; prints how far the window went.
drag_title() {  # drag_title BUTTON DX DY
    xdotool mousemove $((wx + 300)) $((wy + 15)) mousedown "$1"
    sleep 0.3
    xdotool mousemove $((wx + 300 + $2 / 2)) $((wy + 15 + $3 / 2))
    sleep 0.3
    xdotool mousemove $((wx + 300 + $2)) $((wy + 15 + $3))
    sleep 0.3
    xdotool mouseup "$1"
    sleep 0.5
    local nx ny
    read -r nx ny _ _ < <(e2e_window_geometry "$wid")
    echo "$((nx - wx)) $((ny - wy))"
}
check "dragging the title text moves the window" "$(drag_title 1 100 60)" "100 60"
read -r wx wy _ _ < <(e2e_window_geometry "$wid")
check "the right button drags too" "$(drag_title 3 -100 40)" "-100 40"
read -r wx wy _ _ < <(e2e_window_geometry "$wid")

# --- Minimise ------------------------------------------------------------------
xdotool mousemove $((wx + 766)) $((wy + 14)) click 1
sleep 1
check "minimise iconifies" "$(xprop -id "$wid" WM_STATE | grep -o 'Iconic')" "Iconic"
check "minimised, still running" "$(alive "$pid")" yes
xdotool windowmap "$wid" windowactivate "$wid" 2>/dev/null
sleep 1
check "restored" "$(xprop -id "$wid" WM_STATE | grep -o 'Normal')" "Normal"

# --- Closing ---------------------------------------------------------------------
xdotool mousemove $((wx + 20)) $((wy + 15)) click 1
sleep 1
check "one click on the emblem does nothing" "$(alive "$pid")" yes
xdotool mousemove $((wx + 300)) $((wy + 545)) windowactivate --sync "$wid" key Escape
check "Esc ends the program" "$(e2e_wait_exit "$pid" 10)" 0

start
xdotool mousemove $((wx + 789)) $((wy + 14)) click 1
check "the close button ends the program" "$(e2e_wait_exit "$pid" 10)" 0

start
xdotool mousemove $((wx + 20)) $((wy + 15)) click --repeat 2 --delay 80 1
check "a double click on the emblem ends the program" "$(e2e_wait_exit "$pid" 10)" 0

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
