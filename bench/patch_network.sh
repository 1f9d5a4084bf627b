#!/usr/bin/env bash
# The patch update's network, hashing and memory against their yardsticks,
# on loopback with Debian's nginx, in one interleaved run (each round runs
# the launcher and its yardstick one after the other, so that a busy machine
# slows both alike). Prints each ratio with its target:
#
#   download   Launcher --update's download phase  vs  curl fetching the same
#              files from the same server into files   (target >= 0.9)
#   hashing    Launcher --repair of the installed set  vs  openssl dgst -sha256
#              on the same files                       (target >= 0.9)
#   memory     the launcher's peak while installing the set, above its peak
#              in an up-to-date check                  (target <= 64 MiB)
#
#   bench/patch_network.sh BUILD_DIR [SIZE_MIB] [ROUNDS]
#
# SIZE_MIB (default 2048) is split over four files; ROUNDS defaults to 3.
# Needs the test build (its Launcher reads TOLVENDRIK_PATCH_CA_FILE; here
# plain http is used, so that both sides pay the same for the line) and
# patch_manifest: cmake --build BUILD_DIR --target Launcher patch_manifest.
# The signature check and the up-to-date check of 5 GiB are in
# bench_patches (BenchPatches.cpp).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
source "$root/tests/e2e/nginx.sh"
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD_DIR [SIZE_MIB] [ROUNDS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
size_mib=${2:-2048}
rounds=${3:-3}
launcher=$build/app/Launcher
export TOLV_PATCH_MANIFEST=$build/tools/patches/patch_manifest
[[ -x $launcher && -x $TOLV_PATCH_MANIFEST ]] || { echo "build Launcher and patch_manifest in $build first" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolv-bench-net.XXXXXX")
chmod 755 "$tmp"
nginx_pid=
cleanup() {
    [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

port=$(nginx_free_port)
mkdir -p "$tmp/srv" "$tmp/nginx"
nginx_conf "$tmp/nginx" <<CONF
    access_log off;
    sendfile on;
    server { listen 127.0.0.1:$port; root $tmp/srv; }
CONF
nginx -e "$tmp/nginx/error.log" -c "$tmp/nginx/nginx.conf" &
nginx_pid=$!
base=http://127.0.0.1:$port
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

echo "Making $size_mib MiB of patches in four files..."
part=$((size_mib / 4))
mkdir -p "$tmp/patches/Data"
for i in 1 2 3 4; do
    head -c "$((part * 1024 * 1024))" /dev/urandom >"$tmp/patches/Data/patch-$i.MPQ"
done
minisign -G -W -p "$tmp/key.pub" -s "$tmp/key.key" >/dev/null 2>&1 </dev/null
"$root/scripts/publish.sh" --key "$tmp/key.key" --base-url "$base/wow" "$tmp/patches" "$tmp/srv/wow" >/dev/null
rm -rf "$tmp/patches"
objects=("$tmp"/srv/wow/objects/*)
total=$((part * 4 * 1024 * 1024))

game=$tmp/game
new_game() {
    rm -rf "$game"
    mkdir -p "$game"
    ln "$launcher" "$game/Launcher" 2>/dev/null || cp "$launcher" "$game/Launcher"
    printf '[Patches]\nManifestURL=%s\nPublicKey=%s\n' "$base/wow/manifest.json" "$(sed -n 2p "$tmp/key.pub")" \
        >"$game/Launcher.ini"
}
now() { date +%s.%N; }
# Runs the launcher with its output lines stamped; prints the seconds from
# the first download line to "Putting the update in place"; its peak memory
# (KiB) goes to $tmp/peak.
timed_update() {
    local started="" ended="" line
    while IFS= read -r line; do
        case $line in
            Downloading*) [[ -n $started ]] || started=$(now) ;;
            "Putting the update in place"*) ended=$(now) ;;
        esac
    done < <(/usr/bin/time -o "$tmp/peak" -f '%M' "$game/Launcher" "$@" 2>&1)
    [[ -n $started && -n $ended ]] || { echo "the update did not download" >&2; exit 1; }
    echo "$ended - $started" | bc -l
}
plain_run() {  # plain_run ARGS: seconds of the whole run, the peak to $tmp/peak
    local t0 t1
    t0=$(now)
    /usr/bin/time -o "$tmp/peak" -f '%M' "$game/Launcher" "$@" >"$tmp/run.log" 2>&1 ||
        { cat "$tmp/run.log" >&2; exit 1; }
    t1=$(now)
    echo "$t1 - $t0" | bc -l
}

declare -a ratio_download ratio_hash memory
for round in $(seq "$rounds"); do
    # Download: the launcher, then curl into files on the same disk.
    new_game
    sync
    launcher_s=$(timed_update --update)
    install_peak=$(<"$tmp/peak")
    mkdir -p "$tmp/curl"
    t0=$(now)
    for o in "${objects[@]}"; do curl -s -o "$tmp/curl/${o##*/}" "$base/wow/objects/${o##*/}"; done
    curl_s=$(echo "$(now) - $t0" | bc -l)
    rm -rf "$tmp/curl"
    ratio_download+=("$(echo "$curl_s / $launcher_s" | bc -l)")

    # The up-to-date check's peak: the launcher's idle size for an update.
    plain_run --update >/dev/null
    idle_peak=$(<"$tmp/peak")
    memory+=("$(((install_peak - idle_peak) / 1024))")

    # Hashing: --repair reads and hashes every installed file (cached, as
    # is openssl's input).
    repair_s=$(plain_run --repair)
    t0=$(now)
    for f in "$game"/Data/*.MPQ; do openssl dgst -sha256 "$f" >/dev/null; done
    openssl_s=$(echo "$(now) - $t0" | bc -l)
    ratio_hash+=("$(echo "$openssl_s / $repair_s" | bc -l)")

    printf 'round %d: download %.2f s (curl %.2f s), repair %.2f s (openssl %.2f s), peak %d MiB, up-to-date peak %d MiB\n' \
        "$round" "$launcher_s" "$curl_s" "$repair_s" "$openssl_s" $((install_peak / 1024)) $((idle_peak / 1024))
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
d=$(median "${ratio_download[@]}")
h=$(median "${ratio_hash[@]}")
m=$(median "${memory[@]}")
printf 'download throughput: %.2f x curl (target >= 0.9) over %d MiB\n' "$d" "$((total / 1048576))"
printf 'hashing: %.2f x openssl dgst -sha256 (target >= 0.9)\n' "$h"
printf 'memory while installing: %d MiB above the up-to-date check (target <= 64)\n' "$m"
