#!/usr/bin/env bash
# Launcher --update against a real web server: Debian's nginx on loopback,
# https from a certificate authority made for this run, the files published
# by scripts/publish.sh. The first run installs them; the second fetches only
# the list and its signature. Then a table of faults, one row each; after
# every row the game folder holds exactly the old set of files or the new
# one, nothing outside it was written, and the last line says what happened.
#
# Usage: patches_update.sh LAUNCHER PATCH_MANIFEST TEST_KEYS_FOLDER
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tests/e2e/nginx.sh"
launcher=$1
export TOLV_PATCH_MANIFEST=$2
keys=$3
for tool in nginx openssl minisign faketime python3; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/setup-debian.sh installs it)"
done

e2e_init
mounted=
cleanup() {
    [[ -n $mounted ]] && umount "$mounted" 2>/dev/null
    e2e_cleanup
}
trap cleanup EXIT
# nginx's workers run as another user when started by root: they read the
# served folders through the temp folder.
chmod 755 "$E2E_TMP"
tmp=$E2E_TMP
world=$tmp/world            # the game folders, and a folder beside them
outside=$world/outside       # that no update may write to
mkdir -p "$world" "$outside" "$tmp/srv/a" "$tmp/srv/b" "$tmp/nginx"
echo "not the game's" >"$outside/keep.txt"

https_port=$(nginx_free_port)
http_port=$(nginx_free_port)
A=https://127.0.0.1:$https_port
B=http://127.0.0.1:$http_port

# The certificate authority of this run, and the server's certificate for
# 127.0.0.1 signed by it. The launcher trusts it through
# TOLVENDRIK_PATCH_CA_FILE, which only test builds read (libcurl itself
# reads no variable for its certificates; only the curl program does).
(
    cd "$tmp/nginx" &&
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 365 -subj /CN=tolv-test-ca \
            -keyout ca.key -out ca.pem &&
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 \
            -keyout server.key -out server.csr &&
        printf 'subjectAltName=IP:127.0.0.1\n' >ext.cnf &&
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 365 \
            -extfile ext.cnf -out server.pem
) >"$tmp/nginx/openssl.log" 2>&1 || e2e_fail "could not make the certificates: $(tail -n 3 "$tmp/nginx/openssl.log")"
export TOLVENDRIK_PATCH_CA_FILE=$tmp/nginx/ca.pem

nginx_conf "$tmp/nginx" <<CONF
    log_format short '\$request_uri \$status \$body_bytes_sent';
    server {
        listen 127.0.0.1:$https_port ssl;
        ssl_certificate $tmp/nginx/server.pem;
        ssl_certificate_key $tmp/nginx/server.key;
        access_log $tmp/nginx/a.log short;
        root $tmp/srv/a;
        # A server that answers every range request with the whole file.
        location /norange/ { max_ranges 0; }
        location = /redirect/manifest.json { return 302 file:///etc/hostname; }
        # A slow line, for a disk that fills up while a download is under way.
        location /filling/objects/ { limit_rate 1m; }
    }
    server {
        listen 127.0.0.1:$http_port;
        access_log $tmp/nginx/b.log short;
        root $tmp/srv/b;
    }
CONF
e2e_spawn nginx -e "$tmp/nginx/error.log" -c "$tmp/nginx/nginx.conf"
e2e_wait 10 "nginx listening" curl -s -o /dev/null --cacert "$TOLVENDRIK_PATCH_CA_FILE" "$A/" ||
    e2e_fail "nginx did not start: $(cat "$tmp/nginx/error.log")"

# The patch folders: version 1, and version 2 that changes one file, adds
# one and retires one.
random_file() { mkdir -p "$(dirname "$1")" && head -c "$2" /dev/urandom >"$1"; }
v1=$tmp/patches-v1
v2=$tmp/patches-v2
random_file "$v1/Data/patch-4.MPQ" 3000000
random_file "$v1/Data/enGB/patch-enGB-4.MPQ" 1000000
mkdir -p "$v2/Data"
random_file "$v2/Data/patch-4.MPQ" 3000000
random_file "$v2/Data/patch-5.MPQ" 2000000

publish() {  # publish PATCH_FOLDER OUT_FOLDER BASE_URL [OPTIONS...]
    local folder=$1 out=$2 base=$3
    shift 3
    "$root/scripts/publish.sh" --key "$keys/test.key" --base-url "$base" "$@" "$folder" "$out" \
        >>"$tmp/publish.log" 2>&1 || e2e_fail "publish failed: $(tail -n 3 "$tmp/publish.log")"
}

# The game's files as "sha256 path" lines, without the launcher's own.
snapshot() {
    (cd "$1" && find . -path './Launcher*' -prune -o -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
        printf '%s %s\n' "$(sha256sum <"$f" | cut -c1-64)" "$f"
    done)
}
# Beside the game folders (game, row) nothing may appear, nor change in outside/.
outside_state() { (cd "$world" && ls -A | grep -vx 'game\|row'; find outside -printf '%P %s %T@\n' | sort) | sha256sum; }

# A game folder: a stand-in Wow.exe, the launcher (linked, so that it reads
# the settings beside it there) and its settings.
key=$(sed -n 2p "$keys/test.pub")
new_game() {  # new_game FOLDER MANIFEST_URLS
    mkdir -p "$1"
    echo "stand-in" >"$1/Wow.exe"
    ln -f "$launcher" "$1/Launcher" 2>/dev/null || cp "$launcher" "$1/Launcher"
    printf '[Patches]\nManifestURL=%s\nPublicKey=%s\n' "$2" "$key" >"$1/Launcher.ini"
}
set_urls() { rm -f "$1/Launcher.ini" && printf '[Patches]\nManifestURL=%s\nPublicKey=%s\n' "$2" "$key" >"$1/Launcher.ini"; }
update() {  # update GAME [--repair]; sets $out and $rc
    local game=$1
    shift
    out=$("$game/Launcher" "${@:---update}" 2>&1)
    rc=$?
}

# --- Install, then an up-to-date check that fetches only the list ---
publish "$v1" "$tmp/srv/a/wow" "$A/wow"
game=$world/game
new_game "$game" "$A/wow/manifest.json"
set_v0=$(snapshot "$game")
update "$game"
check "first run: exit code" "$rc" 0
check_that "first run: says it installed version 1" grep -qF "The update to version 1 is installed." <<<"$out"
check_that "first run: shows the download" grep -qF "Downloading Data/" <<<"$out"
set_v1=$(snapshot "$game")
check "first run: the published files are in place" "$(grep -v Wow.exe <<<"$set_v1")" "$(snapshot "$v1")"
check "first run: the game holds what was published" "$(snapshot "$game" | grep -c .)" 3
check "first run: Data/patch-4.MPQ" "$(sha256sum <"$game/Data/patch-4.MPQ")" "$(sha256sum <"$v1/Data/patch-4.MPQ")"
check "first run: the staging folder is emptied" "$(ls -A "$game/Launcher.patches-staging" 2>/dev/null)" ""
: >"$tmp/nginx/a.log"
update "$game"
check "second run: exit code" "$rc" 0
check_that "second run: up to date" grep -qF "The game is up to date." <<<"$out"
check "second run: only the list and its signature are fetched" "$(cut -d' ' -f1 "$tmp/nginx/a.log" | sort | tr '\n' ' ')" \
    "/wow/manifest.json /wow/manifest.json.minisig "
update "$game" --repair
check "repair of an intact folder: exit code" "$rc" 0
printf 'X' | dd of="$game/Data/patch-4.MPQ" bs=1 seek=100 conv=notrunc status=none
touch -r "$game/Wow.exe" "$game/Data/patch-4.MPQ"
update "$game" --repair
check "repair: exit code" "$rc" 0
check "repair: the damaged file is fetched again" "$(snapshot "$game")" "$set_v1"

# A row's game folder: a copy of the folder at version 1.
row_game() {  # row_game NAME URLS
    local g=$world/row
    rm -rf "$g"
    # Linked, not copied: an update only ever renames files into place and
    # removes them, so the folder at version 1 stays as it is.
    cp -al "$game" "$g"
    set_urls "$g" "$2"
    echo "$g"
}
# Version 2, published beside version 1 for the rows below.
publish_row() {  # publish_row NAME [OPTIONS...]: version 2 under /NAME on the https server
    local name=$1
    shift
    rm -rf "$tmp/srv/a/$name"
    cp -a "$tmp/srv/a/wow" "$tmp/srv/a/$name"
    publish "$v2" "$tmp/srv/a/$name" "$A/$name" "$@"
}
publish_row v2
g=$(row_game v2 "$A/v2/manifest.json"); update "$g"
check "version 2 installs over version 1" "$rc" 0
set_v2=$(snapshot "$g")
check_that "version 2 retires Data/enGB/patch-enGB-4.MPQ" test ! -e "$g/Data/enGB/patch-enGB-4.MPQ"
check "version 2: its files" "$(grep -v Wow.exe <<<"$set_v2")" "$(snapshot "$v2")"

object_of() { sha256sum <"$v2/$1" | cut -c1-64; }
flip_byte() {  # flip_byte FILE OFFSET
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# After each row: the old set or the new one, nothing outside written.
outside_before=$(outside_state)
expect_row() {  # expect_row NAME RC OLD|NEW MESSAGE_PATTERN
    local name=$1 want_rc=$2 want_set=$3 pattern=$4 g=$world/row
    check "$name: exit code" "$rc" "$want_rc"
    local now
    now=$(snapshot "$g")
    if [[ $want_set == OLD ]]; then check "$name: the old set" "$now" "$set_v1"; fi
    if [[ $want_set == NEW ]]; then check "$name: the new set" "$now" "$set_v2"; fi
    check_that "$name: says what happened ($pattern)" grep -qE -- "$pattern" <<<"$(tail -n 1 <<<"$out")" ||
        echo "  last line: $(tail -n 1 <<<"$out")" >&2
    check "$name: nothing outside the game folder changed" "$(outside_state)" "$outside_before"
}

# Signature with one byte flipped (a base64 letter of the signature line).
publish_row flipped
sig=$tmp/srv/a/flipped/manifest.json.minisig
letter=$(sed -n 2p "$sig" | cut -c21)
sed -i "2s/^\(.\{20\}\)./\1$([[ $letter == A ]] && echo B || echo A)/" "$sig"
g=$(row_game flipped "$A/flipped/manifest.json"); update "$g"
expect_row "flipped signature byte" 1 OLD "^Update refused: "

# Signed with another key.
publish_row otherkey
minisign -S -s "$keys/other.key" -m "$tmp/srv/a/otherkey/manifest.json" -t "other" >/dev/null 2>&1 </dev/null ||
    e2e_fail "minisign could not sign with the other key"
g=$(row_game otherkey "$A/otherkey/manifest.json"); update "$g"
expect_row "another key" 1 OLD "^Update refused: .*key"

# Expired: the launcher's clock 40 days on (the list is valid for 30).
publish_row expired
g=$(row_game expired "$A/expired/manifest.json")
out=$(faketime -f +40d "$g/Launcher" --update 2>&1); rc=$?
expect_row "expired" 1 OLD "^No update: the server's patch list expired"

# A file with one flipped byte on the first mirror, good on the second.
publish_row mirror
cp -a "$tmp/srv/a/mirror" "$tmp/srv/b/mirror"
flip_byte "$tmp/srv/a/mirror/objects/$(object_of Data/patch-5.MPQ)" 1000
g=$(row_game mirror "$A/mirror/manifest.json $B/mirror/manifest.json"); update "$g"
expect_row "flipped byte on the first mirror" 0 NEW "^The update to version 2 is installed\."
check_that "flipped byte on the first mirror: the second one served the file" \
    grep -q "^/mirror/objects/$(object_of Data/patch-5.MPQ) 200 2000000$" "$tmp/nginx/b.log"

# An older signed list served again, after version 2 was installed.
set_urls "$g" "$A/wow/manifest.json"; update "$g"
expect_row "replayed older list" 1 NEW "^Update refused: the server sent patch list version 1, older than version 2"

# A download cut half-way, resumed with a range request (the staged half
# comes from an earlier run that was cut).
stage_half() {  # stage_half GAME PATH
    local object
    object=$(object_of "$2")
    mkdir -p "$1/Launcher.patches-staging"
    head -c 1000000 "$v2/$2" >"$1/Launcher.patches-staging/$object"
}
publish_row resume
g=$(row_game resume "$A/resume/manifest.json")
stage_half "$g" Data/patch-4.MPQ
: >"$tmp/nginx/a.log"; update "$g"
expect_row "resumed download" 0 NEW "^The update to version 2 is installed\."
check_that "resumed download: only the missing part was fetched" \
    grep -q "^/resume/objects/$(object_of Data/patch-4.MPQ) 206 2000000$" "$tmp/nginx/a.log"

# A server that ignores range requests: the staged half is dropped and the
# whole file fetched.
publish_row norange
g=$(row_game norange "$A/norange/manifest.json")
stage_half "$g" Data/patch-4.MPQ
: >"$tmp/nginx/a.log"; update "$g"
expect_row "ranges ignored" 0 NEW "^The update to version 2 is installed\."
check_that "ranges ignored: the whole file came" \
    grep -q "^/norange/objects/$(object_of Data/patch-4.MPQ) 200 3000000$" "$tmp/nginx/a.log"

# The file changed on the server between the cut and the resume.
publish_row changed
random_file "$tmp/srv/a/changed/objects/$(object_of Data/patch-4.MPQ)" 3000000
g=$(row_game changed "$A/changed/manifest.json")
stage_half "$g" Data/patch-4.MPQ
update "$g"
expect_row "changed between cut and resume" 1 OLD "^The update could not fetch 'Data/patch-4.MPQ'"
check_that "changed between cut and resume: the spliced download is not kept" \
    test ! -e "$g/Launcher.patches-staging/$(object_of Data/patch-4.MPQ)"

# A response larger than listed.
publish_row larger
head -c 10 /dev/urandom >>"$tmp/srv/a/larger/objects/$(object_of Data/patch-5.MPQ)"
g=$(row_game larger "$A/larger/manifest.json"); update "$g"
expect_row "larger than listed" 1 OLD "^The update could not fetch 'Data/patch-5.MPQ': .*more than the listed"
staged=$g/Launcher.patches-staging/$(object_of Data/patch-5.MPQ)
check_that "larger than listed: nothing beyond the listed size was kept" \
    test ! -e "$staged" -o "$(stat -c %s "$staged" 2>/dev/null || echo 0)" -le 2000000

# A manifest address that redirects to file://.
g=$(row_game redirect "$A/redirect/manifest.json"); update "$g"
expect_row "redirect to file://" 1 OLD "not http or https"

# A disk that is too small: the game folder on a small tmpfs.
publish_row smalldisk
small=$tmp/small
mkdir -p "$small"
need=$(du -sk --apparent-size "$game" | cut -f1)
if mount -t tmpfs -o size=$((need + 1024))k tolv-patch-test "$small" 2>/dev/null; then
    mounted=$small
    cp -a "$game/." "$small/"
    set_urls "$small" "$A/smalldisk/manifest.json"
    rm -rf "$world/row" && ln -s "$small" "$world/row"
    update "$small"
    rm "$world/row"
    check "small disk: exit code" "$rc" 1
    check "small disk: the old set" "$(snapshot "$small")" "$set_v1"
    check_that "small disk: names the folder and the space" \
        grep -qE "^Not enough free space for the update in $small: it needs .* are free\.$" <<<"$out" ||
        echo "  said: $(tail -n 1 <<<"$out")" >&2
    umount "$small" && mounted=
else
    echo "skipped: the small disk (mounting a tmpfs is not allowed here)"
fi

# A disk that fills up during the download: the free-space check passes,
# then another program takes the room once the first bytes are staged. The
# update stops, says so, and keeps what came; once there is room again the
# next run goes on from it.
publish_row filling
filling=$tmp/filling
mkdir -p "$filling"
need=$(du -sk --apparent-size "$game" | cut -f1)
if mount -t tmpfs -o size=$((need + 9 * 1024))k tolv-patch-filling "$filling" 2>/dev/null; then
    mounted=$filling
    cp -a "$game/." "$filling/"
    set_urls "$filling" "$A/filling/manifest.json"
    rm -rf "$world/row" && ln -s "$filling" "$world/row"
    (
        for _ in $(seq 600); do
            staged=$(find "$filling/Launcher.patches-staging" -type f -size +256k 2>/dev/null | head -n 1)
            [[ -n $staged ]] && break
            sleep 0.05
        done
        dd if=/dev/zero of="$filling/filler" bs=1M status=none 2>/dev/null
    ) &
    filler=$!
    update "$filling"
    wait "$filler"
    rm -f "$filling/filler"
    expect_row "disk filled during the download" 1 OLD \
        "^The disk is full: the update stopped while fetching 'Data/patch-[45]\.MPQ' into $filling; it needs .* free there"
    part=$(find "$filling/Launcher.patches-staging" -type f -size +0 2>/dev/null | head -n 1)
    check_that "disk filled during the download: what came is kept" test -n "$part"
    : >"$tmp/nginx/a.log"; update "$filling"
    expect_row "disk filled during the download, then room again" 0 NEW "^The update to version 2 is installed\."
    check_that "disk filled during the download, then room again: resumed with a range" \
        grep -q "^/filling/objects/$(basename "$part") 206 " "$tmp/nginx/a.log"
    rm "$world/row"
    umount "$filling" && mounted=
else
    echo "skipped: the disk that fills up (mounting a tmpfs is not allowed here)"
fi

# kill -9 at each step of the install; the next run finishes it.
publish_row killed
for step in $(seq 1 40); do
    g=$(row_game killed "$A/killed/manifest.json")
    out=$(TOLVENDRIK_PATCH_STOP_AT=$step "$g/Launcher" --update 2>&1); rc=$?
    if ((rc == 0)); then
        check "kill -9: the install has steps" "$((step > 5))" 1
        break
    fi
    check "kill -9 at step $step: killed" "$rc" 137
    now=$(snapshot "$g")
    check_that "kill -9 at step $step: only whole files" test -n "$now"
    update "$g"
    expect_row "kill -9 at step $step, then a new start" 0 NEW "^The update to version 2 is installed\.|^The game is up to date\."
done

# Paths a list may not hold, each in a list signed with the right key.
bad_list() {  # bad_list NAME PATH...: a signed version 2 listing each path
    local name=$1 dir=$tmp/srv/a/$1 object files="" p
    shift
    object=$(object_of Data/patch-5.MPQ)
    mkdir -p "$dir/objects"
    cp "$v2/Data/patch-5.MPQ" "$dir/objects/$object"
    for p in "$@"; do
        files+="${files:+,}{\"path\": $(python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$p"), \"size\": 2000000, \"sha256\": \"$object\", \"url\": \"objects/$object\"}"
    done
    printf '{"format": 1, "version": 2, "expires": "%s", "required": false, "files": [%s], "delete": []}\n' \
        "$(date -u -d '+30 days' +%Y-%m-%dT%H:%M:%SZ)" "$files" >"$dir/manifest.json"
    minisign -S -s "$keys/test.key" -m "$dir/manifest.json" -t "bad path" >/dev/null 2>&1 </dev/null ||
        e2e_fail "minisign could not sign the list $name"
}
bad_paths=(
    "parent|../outside/keep.txt"
    "absolute|/tmp/tolv-patch-absolute"
    "drive|C:/Windows/x.dll"
    "backslash|Data\\..\\..\\outside\\x"
    "device|Data/CON"
    "device-extension|nul.txt"
    "dot-part|Data/./patch-5.MPQ"
    "trailing-dot|Data/patch-5.MPQ."
    "case|Data/patch-5.MPQ|data/PATCH-5.mpq"
    "own-file|Launcher.patches"
    "link-out|Data/link/x.MPQ"
)
for entry in "${bad_paths[@]}"; do
    IFS='|' read -r name p1 p2 <<<"$entry"
    bad_list "bad-$name" "$p1" ${p2:+"$p2"}
    g=$(row_game "bad-$name" "$A/bad-$name/manifest.json")
    [[ $name == link-out ]] && ln -s "$outside" "$g/Data/link"
    update "$g"
    [[ $name == link-out ]] && rm "$g/Data/link"
    expect_row "bad path ($name)" 1 OLD "^Update refused: "
done
check_that "no absolute path was written" test ! -e /tmp/tolv-patch-absolute

e2e_summary
