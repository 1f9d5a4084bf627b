#!/usr/bin/env bash
# The update in the window, on a virtual display: a folder published with
# scripts/publish.sh (the test key) served on loopback by a slow stand-in
# server, and the strip left of Play in each state, kept as screenshots in
# OUT_FOLDER for a person to look at: checking (a list that takes seconds to
# come), downloading (objects sent at 256 KB/s), up to date (the next start),
# offline (a closed port) and refused (a flipped byte in the signature). Play
# pressed during a required update starts the game only once the new files
# are in place.
#
# Usage: patches_window.sh LAUNCHER WOW_EXE OUT_FOLDER HAS_UPDATE
#   HAS_UPDATE  1 when the program has its update (every build of it
#               now); else the test is skipped (77).
#               "standin": LAUNCHER is patches_window_standin, whose
#               stand-in network serves the published folders itself
#               (tests/e2e/patches/StandInPatchSystem.cpp), at the same pace.
# E2E_LAYOUT names the form's layout file (ui/MainFormLayout.txt).
set -uo pipefail
mode=${4:-0}
if [[ $mode != 1 && $mode != ON && $mode != standin ]]; then
    echo "skipped: the program given has no update"
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable}")
out=$(mkdir -p "${3:?screenshot folder}" && realpath "$3") || { echo "no screenshot folder $3" >&2; exit 1; }
keys="$here/launcher/patches/tests/keys"
port=18641
closed_port=18642

e2e_init
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_DATA_HOME="$E2E_TMP/data"
export XDG_STATE_HOME="$E2E_TMP/state" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Two patch files, 2 MB and a small locale one.
patches="$E2E_TMP/patches"
mkdir -p "$patches/Data/enGB"
head -c 2000000 /dev/urandom >"$patches/Data/patch-4.MPQ"
echo locale >"$patches/Data/enGB/patch-enGB-4.MPQ"
publish() {  # publish FOLDER [--required]
    "$here/scripts/publish.sh" --key "$keys/test.key" --base-url "$base/$(basename "$1")" \
        ${2:+"$2"} "$patches" "$1" >/dev/null || e2e_fail "publish.sh failed"
}
served="$E2E_TMP/served"
base="http://127.0.0.1:$port"
[[ $mode == standin ]] && base="http://standin"
mkdir -p "$served"
publish "$served/plain"
publish "$served/required" --required
cp -r "$served/plain" "$served/refused"
python3 - "$served/refused/manifest.json.minisig" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, 'rb').read().split(b'\n')
sig = bytearray(lines[1]); sig[40] = ord('A') if sig[40] != ord('A') else ord('B'); lines[1] = bytes(sig)
open(path, 'wb').write(b'\n'.join(lines))
PY

# The slow stand-in: each list waits 3 s before it answers, objects go out
# at 256 KB/s.
cat >"$E2E_TMP/slow_server.py" <<'PY'
import http.server, os, sys, time
root, port = sys.argv[1], int(sys.argv[2])
class Slow(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k): super().__init__(*a, directory=root, **k)
    def log_message(self, *a): pass
    def copyfile(self, source, target):
        if self.path.endswith('manifest.json'):
            time.sleep(3)
        while True:
            chunk = source.read(16384)
            if not chunk: break
            target.write(chunk)
            if '/objects/' in self.path: time.sleep(16384 / 262144)
http.server.ThreadingHTTPServer(('127.0.0.1', port), Slow).serve_forever()
PY
[[ $mode == standin ]] || e2e_spawn python3 "$E2E_TMP/slow_server.py" "$served" "$port"

e2e_start_x
e2e_start_wm

# A stand-in for Wine: writes down whether the new files were in place
# when the game started.
wine="$E2E_TMP/bin/wine"
mkdir -p "$(dirname "$wine")"
cat >"$wine" <<SCRIPT
#!/bin/sh
if cmp -s Data/patch-4.MPQ "$patches/Data/patch-4.MPQ"; then echo new >started.part; else echo old >started.part; fi
mv started.part started
sleep 10
SCRIPT
chmod 755 "$wine"

# A game folder whose settings name the list at ADDRESS.
new_game() {  # new_game NAME ADDRESS
    local dir="$E2E_TMP/games/$1"
    mkdir -p "$dir/Data/enGB"
    cp "$launcher" "$dir/Launcher"
    cp "$wow" "$dir/Wow.exe"
    printf '[Options]\nLauncherURL=about:blank\n[Linux]\nWine=%s\n[Patches]\nManifestURL=%s\nPublicKey=%s\n' \
        "$wine" "$2" "$(grep ^RW "$keys/test.pub")" >"$dir/Launcher.ini"
    echo "$2" >"$dir/address"
    echo "$dir"
}
start() {  # start DIR
    journal="$1/journal.log"
    : >"$journal"
    e2e_spawn env -C "$1" TOLVENDRIK_TEST_JOURNAL="$journal" TOLV_STANDIN_SERVED="$served" \
        TOLV_STANDIN_PATCH_URL="$(cat "$1/address")" TOLV_STANDIN_PATCH_KEY="$(grep ^RW "$keys/test.pub")" \
        "$1/Launcher"
    pid=$E2E_LAST_PID
    main=$(e2e_wait_window_pid "$pid" 20) || e2e_fail "no window"
    e2e_wait_journal "$journal" '^painted$' 20 || e2e_fail "no first frame"
    read -r wx wy _ _ < <(e2e_window_geometry "$main")
}
shot() {  # shot NAME: the window's bottom, where the strip is
    import -window root -crop "806x130+$wx+$((wy + 503))" +repage "$out/$1.png"
}
installed() { cmp -s "$1/Data/patch-4.MPQ" "$patches/Data/patch-4.MPQ"; }

game=$(new_game plain "$base/plain/manifest.json")
start "$game"
sleep 1.5 && shot checking
sleep 4 && shot downloading
e2e_wait 60 "the update installed" installed "$game" || e2e_fail "the update was not installed"
sleep 1 && shot installed
e2e_stop "$pid"
start "$game"
sleep 5 && shot up-to-date
e2e_stop "$pid"

offline=$(new_game offline "http://127.0.0.1:$closed_port/plain/manifest.json")
start "$offline"
sleep 3 && shot offline
e2e_stop "$pid"

refused=$(new_game refused "$base/refused/manifest.json")
start "$refused"
sleep 6 && shot refused
installed "$refused" && e2e_fail "a refused list installed files"
e2e_stop "$pid"

# Required: Play pressed while the files download starts the game only once
# they are in place (the stand-in game writes its start down).
required=$(new_game required "$base/required/manifest.json")
start "$required"
sleep 5
read -r px py < <(e2e_layout_centre btnPlay)
xdotool mousemove $((wx + px)) $((wy + py)) click 1
sleep 0.5 && shot play-waits
installed "$required" && e2e_fail "the download ended before Play was pressed: the test proves nothing"
game_started() { [[ -f $required/started ]]; }
e2e_wait 60 "the game started" game_started || e2e_fail "the kept press did not start the game"
[[ $(cat "$required/started") == new ]] || e2e_fail "the game started before the update was in place"
e2e_stop "$pid"
echo "screenshots in $out"
e2e_summary
