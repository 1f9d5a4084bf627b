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
# E2E_LAYOUT names the form's layout file, which the build writes as
# ui/MainFormLayout.txt.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable}")
art=$(realpath "${3:?artwork folder}")
keep=${4:-}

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

# Where the form puts things, in window coordinates.
read -r _ _ fw fh < <(e2e_layout frmMain)
at() { e2e_layout "$1" | cut -d' ' -f1,2; }        # a control's top-left corner
middle() { e2e_layout_centre "$1"; }                # a control's middle
# A spot on the skin between the news panel and the buttons, where no
# control reacts to the pointer.
free_x=400
free_y=545

# Starts a launcher; sets $pid, $wid and the window's screen place $wx $wy.
# Returns once the window shows its artwork: only then does it take input
# as a user would give it.
start() {
    : >"$E2E_TMP/journal"
    e2e_spawn env -C "$game" TOLVENDRIK_TEST_JOURNAL="$E2E_TMP/journal" "$game/Launcher"
    pid=$E2E_LAST_PID
    wid=$(e2e_wait_window_pid "$pid" 20) || e2e_fail "no window"
    e2e_wait_journal "$E2E_TMP/journal" '^shown\t' 20 || e2e_fail "the window was not shown"
    read -r wx wy _ _ < <(e2e_window_geometry "$wid")
    [[ $(shows "$art/btnPlay_normal.bmp" $(at btnPlay)) == 0 ]] || e2e_fail "the window shows no artwork"
}

# How many pixels of the window's area at (X, Y) differ from a picture.
# Only the area is taken from the screen, as an uncompressed picture: a
# whole screen as PNG takes long on a busy machine.
differs_from() {  # differs_from PICTURE X Y
    local size
    size=$(identify -format '%wx%h' "$1")
    import -window root -crop "${size}+$((wx + $2))+$((wy + $3))" +repage "$E2E_TMP/crop.ppm"
    compare -metric AE "$E2E_TMP/crop.ppm" "$1" null: 2>&1 | cut -d' ' -f1
}

# Waits until the area shows the picture; prints the difference.
shows() {  # shows PICTURE X Y
    local d deadline=$((SECONDS + 5))
    while :; do
        d=$(differs_from "$@")
        [[ $d == 0 ]] || ((SECONDS >= deadline)) && break
        sleep 0.1
    done
    echo "$d"
}

# Points at (X, Y) of the window.
point() { xdotool mousemove $((wx + $1)) $((wy + $2)); }

# --- Place, outline, looks ---------------------------------------------------
start
check "centred on the screen" "$wx $wy" "$(((1920 - fw) / 2)) $(((1080 - fh) / 2))"
read -r _ _ ww wh < <(e2e_window_geometry "$wid")
check "size" "$ww $wh" "$fw $fh"
shot="$E2E_TMP/first.png"
e2e_screenshot "$shot"
[[ -n $keep ]] && cp "$shot" "$keep"
check "top-left corner cut away" "$(e2e_pixel "$shot" "$wx" "$wy")" "0 0 0"
check "top-right corner cut away" "$(e2e_pixel "$shot" $((wx + fw - 1)) "$wy")" "0 0 0"
[[ $(e2e_pixel "$shot" "$wx" $((wy + 5))) != "0 0 0" ]] && check "row 5 reaches the edge" yes yes ||
    check "row 5 reaches the edge" no yes
check "Play shows its normal picture" "$(shows "$art/btnPlay_normal.bmp" $(at btnPlay))" 0
check "close shows its normal picture" "$(shows "$art/btnExit_normal.bmp" $(at btnExit))" 0

point $(middle btnPlay)
check "Play under the pointer shows its hover picture" "$(shows "$art/btnPlay_hover.bmp" $(at btnPlay))" 0
point $free_x $free_y
check "Play shows normal again once the pointer leaves" "$(shows "$art/btnPlay_normal.bmp" $(at btnPlay))" 0

point $(middle btnOptions)
xdotool mousedown 1
check "Options held down shows its pressed picture" "$(shows "$art/btnOptions_down.bmp" $(at btnOptions))" 0
point $free_x $free_y
check "dragged off, Options stays pressed" "$(shows "$art/btnOptions_down.bmp" $(at btnOptions))" 0
xdotool mouseup 1
check "released outside, Options is normal" "$(shows "$art/btnOptions_normal.bmp" $(at btnOptions))" 0
check "a release outside opens nothing and ends nothing" "$(e2e_alive "$pid")" yes

# --- Drag by the title strip ---------------------------------------------------
# Presses BUTTON on the title text and moves the pointer by (DX, DY) in two
# steps; prints how far the window went.
drag_title() {  # drag_title BUTTON DX DY
    local x y nx ny
    read -r x y < <(middle lblTitle)
    x=$((wx + x))
    y=$((wy + y))
    xdotool mousemove "$x" "$y" mousedown "$1"
    e2e_drag_to "$wid" $((x + $2 / 2)) $((y + $3 / 2)) "$((wx + $2 / 2)) $((wy + $3 / 2)) $fw $fh" &&
        e2e_drag_to "$wid" $((x + $2)) $((y + $3)) "$((wx + $2)) $((wy + $3)) $fw $fh"
    xdotool mouseup "$1"
    read -r nx ny _ _ < <(e2e_wait_geometry "$wid" "$((wx + $2)) $((wy + $3)) $fw $fh" 2)
    echo "$((nx - wx)) $((ny - wy))"
}
check "dragging the title text moves the window" "$(drag_title 1 100 60)" "100 60"
read -r wx wy _ _ < <(e2e_window_geometry "$wid")
check "the right button drags too" "$(drag_title 3 -100 40)" "-100 40"
read -r wx wy _ _ < <(e2e_window_geometry "$wid")

# --- Minimise ------------------------------------------------------------------
point $(middle btnMinimize)
xdotool click 1
e2e_wait_wm_state "$wid" Iconic 5
check "minimise iconifies" "$(xprop -id "$wid" WM_STATE | grep -o 'Iconic')" "Iconic"
check "minimised, still running" "$(e2e_alive "$pid")" yes
xdotool windowmap "$wid" windowactivate "$wid" 2>/dev/null
e2e_wait_wm_state "$wid" Normal 5
check "restored" "$(xprop -id "$wid" WM_STATE | grep -o 'Normal')" "Normal"

# --- Closing ---------------------------------------------------------------------
# One click on the emblem; then the pointer goes onto Play. The window takes
# its input in order, so once Play shows its hover picture the click has
# been dealt with, and a window that the click had closed would show nothing.
point $(middle btnSystem)
xdotool click 1
point $(middle btnPlay)
check "after one click on the emblem the window still answers" "$(shows "$art/btnPlay_hover.bmp" $(at btnPlay))" 0
check "one click on the emblem does nothing" "$(e2e_alive "$pid")" yes
point $free_x $free_y
xdotool windowactivate --sync "$wid" key Escape
check "Esc ends the program" "$(e2e_wait_exit "$pid" 10)" 0

start
point $(middle btnExit)
xdotool click 1
check "the close button ends the program" "$(e2e_wait_exit "$pid" 10)" 0

start
point $(middle btnSystem)
xdotool click --repeat 2 --delay 80 1
check "a double click on the emblem ends the program" "$(e2e_wait_exit "$pid" 10)" 0

e2e_summary
