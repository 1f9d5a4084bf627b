#!/usr/bin/env bash
# The launcher on desktops that composite their windows: natively on Wayland
# (a headless weston, GDK_BACKEND=wayland) and on X with a compositing
# manager (xcompmgr). On both the window is 806 x 633, the cut-off top
# corners show the desktop's own colour (not black), and on Wayland the
# window's app id is the launcher's: the brand's application id and a hash
# of its folder, the name of its desktop entry.
#
# Usage: desktops.sh LAUNCHER WOW_EXE [SHOT_DIR]
#   LAUNCHER  the built Launcher program
#   WOW_EXE   a Windows executable whose FileVersion is "3, 3, 5, 12340"
#   SHOT_DIR  where the screenshots are kept (desktops-wayland.png and
#             desktops-x11-composited.png); default: the temp folder
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable with a version resource}")
e2e_init
shots=${3:-$E2E_TMP}
mkdir -p "$shots"
shots=$(realpath "$shots")

for tool in weston weston-screenshooter xcompmgr; do
    command -v "$tool" >/dev/null || e2e_fail "missing $tool (scripts/setup-debian.sh installs it)"
done

# The desktop's colour, as weston writes it and as ImageMagick reads it.
desktop_hex=2060a0
desktop_rgb="32 96 160"
title="Tolvendrik Test Realm"

game="$E2E_TMP/game"
mkdir -p "$game/Data/enGB"
app_id=$(e2e_app_id "$game")
cp "$launcher" "$game/Launcher"
cp "$wow" "$game/Wow.exe"
printf '[Options]\nLauncherTitle=%s\nLauncherURL=about:blank\n' "$title" >"$game/Launcher.ini"

# The pixels of the window's top corners that lie outside its outline (the
# rounded corners), relative to the window, and one inside for contrast.
corner_pixels=("0 0" "1 0" "0 1" "805 0" "804 0" "805 1")
inside_pixel="403 300"

check_corners() {  # check_corners WHERE SHOT LEFT TOP [DESKTOP_RGB]
    local where=$1 shot=$2 left=$3 top=$4 desktop_rgb=${5:-$desktop_rgb} p x y
    for p in "${corner_pixels[@]}"; do
        read -r x y <<<"$p"
        check "$where: the desktop shows at the window's corner pixel ($x, $y)" \
            "$(e2e_pixel "$shot" $((left + x)) $((top + y)))" "$desktop_rgb"
    done
    read -r x y <<<"$inside_pixel"
    check_that "$where: the window is drawn inside its outline" \
        test "$(e2e_pixel "$shot" $((left + x)) $((top + y)))" != "$desktop_rgb"
}

# --- Wayland -----------------------------------------------------------------

runtime="$E2E_TMP/wayland-runtime"
mkdir -m 700 "$runtime"
cat >"$E2E_TMP/weston.ini" <<INI
[shell]
background-color=0xff$desktop_hex
panel-position=none
locking=false
INI
e2e_spawn env XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --socket=tolv-e2e \
    --width=1280 --height=800 --idle-time=0 --debug --config="$E2E_TMP/weston.ini" --log="$E2E_TMP/weston.log"
e2e_wait 10 "weston's socket" test -S "$runtime/tolv-e2e" || e2e_fail "weston did not start"

# weston's screenshooter writes into its working folder; prints the file.
wayland_screenshot() {
    local dir="$E2E_TMP/wayland-shots"
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tolv-e2e weston-screenshooter >/dev/null 2>&1) &&
        ls "$dir"/*.png 2>/dev/null | head -1
}
# The desktop shell paints its background once it has started.
desktop_ready() { local s; s=$(wayland_screenshot) && [[ $(e2e_pixel "$s" 5 5) == "$desktop_rgb" ]]; }
e2e_wait 20 "weston's desktop" desktop_ready ||
    e2e_fail "weston's desktop did not show: $(tail -3 "$E2E_TMP/weston.log")"

journal="$E2E_TMP/wayland-journal"
: >"$journal"
e2e_spawn env -u DISPLAY -C "$game" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tolv-e2e GDK_BACKEND=wayland \
    WAYLAND_DEBUG=client TOLVENDRIK_TEST_JOURNAL="$journal" \
    sh -c 'exec ./Launcher 2>"$0"' "$E2E_TMP/wayland-client.log"
pid=$E2E_LAST_PID
e2e_wait_journal "$journal" '^shown\t' 20 || e2e_fail "the window was not shown on Wayland"

# Where the compositor put the window: the box around everything on the
# screenshot that is not the desktop's colour.
window_box() {  # prints "WIDTH HEIGHT LEFT TOP"
    local s
    s=$(wayland_screenshot) || return 1
    cp "$s" "$E2E_TMP/wayland.png"
    convert "$s" -bordercolor "#$desktop_hex" -border 1 -trim -format '%w %h %X %Y' info: |
        awk '{ gsub(/\+/, "", $3); gsub(/\+/, "", $4); print $1, $2, $3 - 1, $4 - 1 }'
}
# The window's first frames may still be on their way: wait for its size.
full_window() { local b; b=$(window_box) && [[ ${b%% *} == 806 ]] && echo "$b"; }
box=$(e2e_poll 20 "the window on the screen" full_window) || box=$(window_box)
read -r width height left top <<<"${box:-0 0 0 0}"
check "Wayland: the window's size" "$width x $height" "806 x 633"
cp "$E2E_TMP/wayland.png" "$shots/desktops-wayland.png"
check_corners "Wayland" "$shots/desktops-wayland.png" "$left" "$top"
check_that "Wayland: the app id is the launcher's" \
    grep -qE "xdg_toplevel@[0-9]+\.set_app_id\(\"$app_id\"\)" "$E2E_TMP/wayland-client.log"
check "Wayland: the launcher still runs" "$(e2e_alive "$pid")" yes
e2e_stop "$pid"

# --- X with a compositing manager --------------------------------------------

e2e_start_x 1280x800x24
e2e_start_wm
e2e_spawn xcompmgr
# GTK asks whether the screen is composited as the window is made: wait
# until the compositing manager owns the screen's selection.
composited() {
    python3 - <<'PY'
import ctypes, os, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_WM_CM_S0", 0)) else 1)
PY
}
e2e_wait 10 "the compositing manager" composited || e2e_fail "xcompmgr did not take the screen"

journal="$E2E_TMP/x11-journal"
: >"$journal"
e2e_spawn env -C "$game" TOLVENDRIK_TEST_JOURNAL="$journal" ./Launcher
pid=$E2E_LAST_PID
e2e_wait_journal "$journal" '^shown\t' 20 || e2e_fail "the window was not shown on X"
wid=$(e2e_wait_window_pid "$pid" 20) || e2e_fail "no window on X"
read -r left top width height < <(e2e_window_geometry "$wid")
check "X, composited: the window's size" "$width x $height" "806 x 633"
check "X, composited: the window has an alpha channel" \
    "$(xwininfo -id "$wid" | sed -n 's/^ *Depth: *//p')" 32
check "X, composited: the window's class is the app id" \
    "$(xprop -id "$wid" WM_CLASS | sed 's/.*= //')" "\"$app_id\", \"$app_id\""
# The compositing manager paints after the window's first frame, and its
# first picture of the window can still show the corners black (seen once in
# several runs): wait until the window's centre is painted and its top-left
# corner shows what lies beside the window, then check every corner.
shot="$shots/desktops-x11-composited.png"
painted() {
    e2e_screenshot "$shot" && [[ $(e2e_pixel "$shot" $((left + 403)) $((top + 300))) != "$desktop_rgb" ]] &&
        [[ $(e2e_pixel "$shot" "$left" "$top") == "$(e2e_pixel "$shot" 2 2)" ]]
}
e2e_wait 10 "the window composited" painted || true
# xcompmgr paints the root in its own grey (it reads only a background
# pixmap that a desktop sets): the desktop's colour is what it shows beside
# the window.
desktop_x=$(e2e_pixel "$shot" 2 2)
check_that "X, composited: the desktop is not black" test "$desktop_x" != "0 0 0"
check_corners "X, composited" "$shot" "$left" "$top" "$desktop_x"
check "X, composited: the launcher still runs" "$(e2e_alive "$pid")" yes

e2e_summary
