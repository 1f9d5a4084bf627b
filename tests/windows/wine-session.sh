# Sourced by the Windows test scripts: a private X display and a fresh Wine
# prefix for one run, both torn down on exit.
#
#   . wine-session.sh       then   wine_run <timeout-seconds> <program.exe> [args...]
#
# Only Wine's 64-bit loader is used: these machines run no 32-bit code.

WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || true)
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || true)
if [ -z "$WINE64" ] || [ -z "$WINESERVER" ]; then
    echo "Wine (wine64) is not installed" >&2
    exit 1
fi

wine_session_dir=$(mktemp -d "${TMPDIR:-/tmp}/tolv-wine.XXXXXX")
export WINEPREFIX="$wine_session_dir/prefix"
export WINEDEBUG=-all
# No .NET or Gecko installers: Debian packages neither, and their download
# prompts would stall the prefix set-up.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
xvfb_pid=

wine_session_end() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        timeout 20 "$WINESERVER" -k >/dev/null 2>&1 || true
        timeout 20 "$WINESERVER" -w >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$wine_session_dir"
}
trap wine_session_end EXIT

# Xvfb picks a free display itself and tells it through -displayfd.
exec 9>"$wine_session_dir/display"
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 9>&-
for _ in $(seq 1 100); do
    [ -s "$wine_session_dir/display" ] && break
    sleep 0.1
done
if [ ! -s "$wine_session_dir/display" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$wine_session_dir/display")"

# The first start of a prefix builds it (10 to 20 seconds).
timeout 120 "$WINE64" wineboot --init >/dev/null 2>&1 || true
timeout 60 "$WINESERVER" -w >/dev/null 2>&1 || true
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
