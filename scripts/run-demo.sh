#!/usr/bin/env bash
# Builds the launcher and starts it in a demo game folder (build/demo). With
# no display it runs under a virtual one and saves a screenshot instead.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-debian.sh"

cmake --preset linux >/dev/null
cmake --build --preset linux --target Launcher demo_wow_exe

demo="$here/build/demo"
rm -rf "$demo"
mkdir -p "$demo/Data/enGB"
cp "$here/build/linux/app/Launcher" "$demo/Launcher"
cp "$here/build/linux/tools/demo/Wow.exe" "$demo/Wow.exe"
# The news panel shows a local demo page: the server's page is not reachable
# from every machine.
cat > "$demo/Launcher.ini" <<INI
[Options]
LauncherTitle=Tolvendrik
LauncherURL=file://$here/tests/e2e/news/pages/demo/index.html
INI
echo "== Demo game folder: $demo"

if [ -n "${DISPLAY:-}" ]; then
  exec "$demo/Launcher"
fi

# No display: a virtual screen, a small window manager, a screenshot. On a
# shared machine another copy of the launcher may be running; a private
# network namespace keeps this one from seeing it.
source "$here/tests/e2e/own_network.sh"
source "$here/tests/e2e/lib.sh"
e2e_init
e2e_start_x
e2e_start_wm
cd "$demo"
e2e_spawn "$demo/Launcher"
pid=$E2E_LAST_PID
e2e_wait_window_pid "$pid" 30 >/dev/null || e2e_fail "the launcher's window did not appear"
sleep 3
e2e_screenshot "$demo/screenshot.png"
echo "== Screenshot of the running launcher: $demo/screenshot.png"
echo "== Realm list it wrote ($demo/Data/enGB/realmlist.wtf):"
cat "$demo/Data/enGB/realmlist.wtf"
