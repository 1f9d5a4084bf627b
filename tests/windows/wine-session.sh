# Sourced by the Windows test scripts (bash): a private X display and a fresh
# Wine prefix for one run, both torn down on exit. The display, the temporary
# folder and the end of the programs come from the end-to-end harness
# (tests/e2e/lib.sh), whose functions the scripts can use as well.
#
#   source wine-session.sh   then   wine_run <timeout-seconds> <program.exe> [args...]
#
# Only Wine's 64-bit loader is used: these machines run no 32-bit code.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || true)
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || true)
if [ -z "$WINE64" ] || [ -z "$WINESERVER" ]; then
    echo "Wine (wine64) is not installed" >&2
    exit 1
fi

e2e_init
wine_session_dir=$E2E_TMP
export WINEPREFIX="$wine_session_dir/prefix"
export WINEDEBUG=-all
# No .NET or Gecko installers: Debian packages neither, and their download
# prompts would stall the prefix set-up.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Wine's own server goes first, with every program of the prefix; then the
# harness ends what is left, the display last, and removes the folder.
wine_session_end() {
    if [ -d "$WINEPREFIX" ]; then
        timeout 20 "$WINESERVER" -k >/dev/null 2>&1 || true
        timeout 20 "$WINESERVER" -w >/dev/null 2>&1 || true
    fi
    e2e_cleanup
}
trap wine_session_end EXIT

e2e_start_x 1280x1024x24

# The first start of a prefix builds it: 10 to 20 seconds of both
# processors, for every session alike. So one prefix is built once per Wine
# version, beside the build trees, and each session starts from a copy of
# it; the sessions that run side by side take turns at the lock, and only
# the first one builds. A prefix left half-built by a killed run is never
# used: it becomes the template only by its last rename.
# TOLV_WINE_PREFIX_TEMPLATE names another place (empty: build each prefix).
wine_template_root=${TOLV_WINE_PREFIX_TEMPLATE-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wine-prefix}
wine_prefix_build() {  # wine_prefix_build DIR
    WINEPREFIX=$1 timeout 120 "$WINE64" wineboot --init >/dev/null 2>&1 || true
    WINEPREFIX=$1 timeout 60 "$WINESERVER" -w >/dev/null 2>&1 || true
}
if [ -n "$wine_template_root" ] && command -v flock >/dev/null; then
    wine_template=$wine_template_root/$("$WINE64" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' '_')-$(id -u)
    mkdir -p "$wine_template_root"
    (
        flock 9
        if [ ! -d "$wine_template" ]; then
            rm -rf "$wine_template.new"
            # Made in no particular language: Wine takes the locale of each
            # session from its LANG when it starts.
            LANG=C.UTF-8 LC_ALL= LC_CTYPE= wine_prefix_build "$wine_template.new"
            [ -f "$wine_template.new/system.reg" ] && mv "$wine_template.new" "$wine_template"
        fi
    ) 9>"$wine_template_root/.lock"
    [ -d "$wine_template" ] && cp -a "$wine_template" "$WINEPREFIX"
fi
[ -d "$WINEPREFIX" ] || wine_prefix_build "$WINEPREFIX"
# The programs themselves keep mshtml: the browser control needs it.
export WINEDLLOVERRIDES="mscoree="

# Runs a program under Wine with a time limit; its exit code is returned.
wine_run() {
    limit=$1
    shift
    timeout "$limit" "$WINE64" "$@"
}

# The Windows path of a Linux path (through Wine's Z: drive).
wine_path() {
    printf 'Z:%s' "$1" | tr '/' '\\'
}

# Where the journal says the window was shown: "left top".
shown_at() { grep -P '^shown\t' "$1" | tail -n 1 | cut -f2,3 --output-delimiter=' '; }

# Clicks the middle of a control of the window shown at (LEFT, TOP). Wine
# takes the click where it last saw the pointer, so the pointer settles
# first.
click_control() {  # click_control LEFT TOP NAME
    local x y
    read -r x y < <(e2e_layout_centre "$3")
    xdotool mousemove $(($1 + x)) $(($2 + y)) sleep 0.2 click 1
}
