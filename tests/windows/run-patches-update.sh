#!/usr/bin/env bash
# The 64-bit Launcher.exe --update under Wine, against Debian's nginx on
# loopback over http (WinHTTP; what makes the files safe is the signature),
# with a set published by scripts/publish.sh, as e2e_patches_update does on
# Linux: the first run installs it, the second fetches only the list and its
# signature. Then two rows of faults, each in a copy of the installed
# folder: a file with one flipped byte on the first mirror and the good one
# on the second (the new set goes in), and a list signed with another key
# (refused, the old set stays). Each run reads its lines from the program's
# standard output, as a script on Windows would. One Wine session for all.
#
# Usage: run-patches-update.sh <win64-build-dir> <test-keys-folder>
# TOLV_PATCH_MANIFEST names the Linux build's patch_manifest for publish.sh.
set -uo pipefail
usage="usage: run-patches-update.sh <win64-build-dir> <test-keys-folder>"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/e2e/nginx.sh"
launcher_exe=$(realpath "${1:?$usage}")/app/Launcher.exe
keys=$(realpath "${2:?$usage}")
[ -f "$launcher_exe" ] || { echo "missing $launcher_exe" >&2; exit 1; }

source "$here/patch-session.sh"
mkdir -p "$tmp/srv/a" "$tmp/srv/b" "$tmp/nginx"

port_a=$(nginx_free_port)
port_b=$(nginx_free_port)
A=http://127.0.0.1:$port_a
B=http://127.0.0.1:$port_b
nginx_conf "$tmp/nginx" <<CONF
    log_format short '\$request_uri \$status \$body_bytes_sent';
    server { listen 127.0.0.1:$port_a; access_log $tmp/nginx/a.log short; root $tmp/srv/a; }
    server { listen 127.0.0.1:$port_b; access_log $tmp/nginx/b.log short; root $tmp/srv/b; }
CONF
e2e_spawn nginx -e "$tmp/nginx/error.log" -c "$tmp/nginx/nginx.conf"
e2e_wait 10 "nginx listening" curl -s -o /dev/null "$A/" || e2e_fail "nginx did not start: $(cat "$tmp/nginx/error.log")"

# Version 1, and version 2 that changes one file, adds one and retires one;
# the game folder holds a file of its own the lists never name.
random_file() { mkdir -p "$(dirname "$1")" && head -c "$2" /dev/urandom >"$1"; }
v1=$tmp/patches-v1
v2=$tmp/patches-v2
random_file "$v1/Data/patch-4.MPQ" 3000000
random_file "$v1/Data/enGB/patch-enGB-4.MPQ" 1000000
# A name beyond ASCII: UTF-8 in the list, UTF-16 for Windows, and UTF-8
# again on the standard output.
random_file "$v1/Interface/Ağaç-Ölçü.MPQ" 100000
random_file "$v2/Data/patch-4.MPQ" 3000000
random_file "$v2/Data/patch-5.MPQ" 2000000
publish() {  # publish PATCH_FOLDER OUT_FOLDER BASE_URL
    "$root/scripts/publish.sh" --key "$keys/test.key" --base-url "$3" "$1" "$2" >>"$tmp/publish.log" 2>&1 ||
        e2e_fail "publish failed: $(tail -n 3 "$tmp/publish.log")"
}

# The game's files as "sha256 path" lines, without the launcher's own.
snapshot() {
    (cd "$1" && find . -path './Launcher*' -prune -o -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
        printf '%s %s\n' "$(sha256sum <"$f" | cut -c1-64)" "$f"
    done)
}
key=$(sed -n 2p "$keys/test.pub")
set_urls() { printf '[Patches]\r\nManifestURL=%s\r\nPublicKey=%s\r\n' "$2" "$key" >"$1/Launcher.ini"; }
update() {  # update GAME: sets $out (the standard output) and $rc
    out=$(cd "$1" && wine_run 120 ./Launcher.exe --update 2>"$tmp/stderr.log")
    rc=$?
}

# --- Install, then an up-to-date check that fetches only the list ---
publish "$v1" "$tmp/srv/a/wow" "$A/wow"
game=$tmp/game
mkdir -p "$game/Data"
echo "stand-in" >"$game/Wow.exe"
echo "the player's own" >"$game/Data/patch-A.MPQ"
cp "$launcher_exe" "$game/Launcher.exe"
set_urls "$game" "$A/wow/manifest.json"
update "$game"
check "first run: exit code" "$rc" 0
check "first run: its last line" "$(tail -n 1 <<<"$out")" "The update to version 1 is installed."
check_that "first run: the download's progress on standard output" grep -q "^Downloading Data/patch-4.MPQ" <<<"$out"
check_that "first run: a name beyond ASCII reaches the standard output as UTF-8" \
    grep -q "^Downloading Interface/Ağaç-Ölçü.MPQ" <<<"$out"
set_v1=$(snapshot "$game")
check "first run: the published files are in place, the player's own kept" \
    "$(grep -v 'Wow.exe\|patch-A.MPQ' <<<"$set_v1")" "$(snapshot "$v1")"
check_that "first run: the player's own file is kept" grep -q " Data/patch-A.MPQ$" <<<"$set_v1"
check "first run: the staging folder is emptied" "$(ls -A "$game/Launcher.patches-staging" 2>/dev/null)" ""
: >"$tmp/nginx/a.log"
update "$game"
check "second run: exit code" "$rc" 0
check "second run: its last line" "$(tail -n 1 <<<"$out")" "The game is up to date."
check "second run: only the list and its signature are fetched" \
    "$(cut -d' ' -f1 "$tmp/nginx/a.log" | sort | tr '\n' ' ')" "/wow/manifest.json /wow/manifest.json.minisig "

# A row's game folder: a copy of the folder at version 1, pointed at URLS.
row_game() {  # row_game NAME URLS
    local g=$tmp/row-$1
    cp -a "$game" "$g"
    set_urls "$g" "$2"
    echo "$g"
}
publish_row() {  # publish_row NAME: version 2 under /NAME on the first server
    cp -a "$tmp/srv/a/wow" "$tmp/srv/a/$1"
    publish "$v2" "$tmp/srv/a/$1" "$A/$1"
}
set_v2=$(printf '%s\n%s\n' "$(snapshot "$v2")" "$(grep 'Wow.exe\|patch-A.MPQ' <<<"$set_v1")" | LC_ALL=C sort -k2)
object_of() { sha256sum <"$v2/$1" | cut -c1-64; }

# A file with one flipped byte on the first mirror, the good one on the second.
publish_row mirror
cp -a "$tmp/srv/a/mirror" "$tmp/srv/b/mirror"
damaged=$tmp/srv/a/mirror/objects/$(object_of Data/patch-5.MPQ)
printf '\x5a' | dd of="$damaged" bs=1 seek=1000 conv=notrunc status=none
check_that "flipped byte: the first mirror's file differs" test "$(sha256sum <"$damaged" | cut -c1-64)" != \
    "$(object_of Data/patch-5.MPQ)"
g=$(row_game mirror "$A/mirror/manifest.json $B/mirror/manifest.json")
update "$g"
check "flipped byte on the first mirror: exit code" "$rc" 0
check "flipped byte on the first mirror: its last line" "$(tail -n 1 <<<"$out")" "The update to version 2 is installed."
check "flipped byte on the first mirror: the new set" "$(snapshot "$g")" "$set_v2"
check_that "flipped byte on the first mirror: the second one served the file" \
    grep -q "^/mirror/objects/$(object_of Data/patch-5.MPQ) 200 2000000$" "$tmp/nginx/b.log"

# A list signed with another key.
publish_row otherkey
minisign -S -s "$keys/other.key" -m "$tmp/srv/a/otherkey/manifest.json" -t "other" >/dev/null 2>&1 </dev/null ||
    e2e_fail "minisign could not sign with the other key"
g=$(row_game otherkey "$A/otherkey/manifest.json")
update "$g"
check "another key: exit code" "$rc" 1
check_that "another key: refused, and says why ($(tail -n 1 <<<"$out"))" grep -qE "^Update refused: .*key" \
    <<<"$(tail -n 1 <<<"$out")"
check "another key: the old set" "$(snapshot "$g")" "$set_v1"

e2e_summary
