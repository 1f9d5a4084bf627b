#!/usr/bin/env bash
# The 64-bit Launcher.exe updates itself under Wine, from Debian's nginx on
# loopback serving a list that scripts/publish.sh --launchers made: the
# 1.0.0 program renames itself aside to Launcher.exe.old, moves 1.0.1 to its
# name and starts it; the new window comes up (the test journal, which both
# copies write), the old copy ends, and the next start removes the .old and
# takes nothing (1.0.1 is not newer than itself); a player's start during
# the swap is refused (one window). Then, each in a folder of its own: a
# program that ends at start (the old one comes back, says so and runs on),
# a flipped byte in the new program (not taken), and the old copy killed
# once the new program is in place and once it has started it (the next
# start runs 1.0.1 and removes the .old). One Wine session for all; the
# rows run one after another, as the launcher keeps one copy per user.
#
# Usage: run-self-update.sh <win64-build-dir> <test-keys-folder>
set -uo pipefail
usage="usage: run-self-update.sh <win64-build-dir> <test-keys-folder>"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/e2e/nginx.sh"
build_dir=$(realpath "${1:?$usage}")
keys=$(realpath "${2:?$usage}")
old_exe=$build_dir/app/Launcher.exe
new_exe=$build_dir/app/LauncherNext.exe
ends_at_start=$build_dir/tests/windows/SwapStub.exe
wow_exe=$build_dir/tests/windows/WowStub.exe
for f in "$old_exe" "$new_exe" "$ends_at_start" "$wow_exe"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done

source "$here/patch-session.sh"
mkdir -p "$tmp/srv" "$tmp/nginx"
port=$(nginx_free_port)
A=http://127.0.0.1:$port
nginx_conf "$tmp/nginx" <<CONF
    server { listen 127.0.0.1:$port; access_log off; root $tmp/srv; }
CONF
e2e_spawn nginx -e "$tmp/nginx/error.log" -c "$tmp/nginx/nginx.conf"
e2e_wait 10 "nginx listening" curl -s -o /dev/null "$A/" || e2e_fail "nginx did not start: $(cat "$tmp/nginx/error.log")"

sha() { sha256sum <"$1" | cut -c1-64; }
old_sha=$(sha "$old_exe")
new_sha=$(sha "$new_exe")
key=$(sed -n 2p "$keys/test.pub")
mkdir -p "$tmp/patches/Data"
head -c 1000 /dev/urandom >"$tmp/patches/Data/patch-4.MPQ"

# A list under /NAME offering PROGRAM as the 64-bit Windows launcher 1.0.1,
# from a folder laid out as the release kit's dist/.
publish() {  # publish NAME PROGRAM
    local dist=$tmp/dist-$1
    mkdir -p "$dist"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").write(sys.argv[2], "Launcher.exe")' \
        "$dist/tolvendrik-launcher-1.0.1-windows-x64.zip" "$2"
    "$root/scripts/publish.sh" --key "$keys/test.key" --base-url "$A/$1" --launchers "$dist" \
        "$tmp/patches" "$tmp/srv/$1" >>"$tmp/publish.log" 2>&1 ||
        e2e_fail "publish failed: $(tail -n 3 "$tmp/publish.log")"
}

# A game folder with the 1.0.0 launcher, pointed at the list under /NAME.
game_for() {  # game_for NAME: prints the folder
    local g=$tmp/games/$1
    mkdir -p "$g/Data"
    cp "$old_exe" "$g/Launcher.exe"
    cp "$wow_exe" "$g/Wow.exe"
    printf '[Options]\r\nLauncherURL=about:blank\r\nRealmStatus=0\r\n[Patches]\r\nManifestURL=%s\r\nPublicKey=%s\r\n' \
        "$A/$1/manifest.json" "$key" >"$g/Launcher.ini"
    echo "$g"
}

start_launcher() {  # start_launcher GAME JOURNAL [VARIABLE=VALUE...]: sets pid
    local game=$1 journal=$2
    shift 2
    : >"$journal"
    e2e_spawn env -C "$game" TOLVENDRIK_TEST_JOURNAL="$(wine_path "$journal")" "$@" \
        "$WINE64" "$game/Launcher.exe" >/dev/null 2>>"$journal.stderr"
    pid=$E2E_LAST_PID
}

# Every program of the session ends (the new copies are Wine's children, not
# ours); the next start brings Wine's server back.
end_all() {
    timeout 20 "$WINESERVER" -k >/dev/null 2>&1
    timeout 20 "$WINESERVER" -w >/dev/null 2>&1
    [ -n "${pid:-}" ] && e2e_wait_pid_gone "$pid" 10
}

# The 1.0.0 launcher on a game folder of its own for the list under /NAME;
# sets game, journal and pid.
start_case() {  # start_case NAME [VARIABLE=VALUE...]
    game=$(game_for "$1")
    journal=$tmp/$1.journal
    start_launcher "$game" "$journal" "${@:2}"
}

shown_count() { grep -c $'^shown\t' "$1"; }
no_show_in() { ! grep -q $'^shown\t' "$1"; }

# --- 1.0.0 updates itself to 1.0.1 ---------------------------------------------
publish ok "$new_exe"
start_case ok
if check_that "the old copy puts the new program in place" e2e_wait_journal "$journal" $'^swap\tin-place$' 90; then
    # A player's start during the swap: whichever copy holds the guard by
    # then refuses it, and it shows no window of its own.
    old_pid=$pid
    start_launcher "$game" "$tmp/ok-second.journal"
    check_that "a start during the swap ends by itself" e2e_wait_exit "$pid" 60 >/dev/null
    check_that "... without a window" no_show_in "$tmp/ok-second.journal"
    pid=$old_pid
    check_that "the new window is up" e2e_wait_journal "$journal" $'^swap\tmarker-created$' 60
    check_that "the old copy sees it" e2e_wait_journal "$journal" $'^swap\tmarker-seen$' 10
    check_that "the old copy ends" e2e_wait_exit "$pid" 20 >/dev/null
    check "two windows were shown" "$(shown_count "$journal")" 2
    check "the new window stands where the old one stood" "$(grep -P '^shown\t' "$journal" | sort -u | wc -l)" 1
    check "the program under its name is 1.0.1" "$(sha "$game/Launcher.exe")" "$new_sha"
    check "the old program is kept beside it until the next start" "$(sha "$game/Launcher.exe.old")" "$old_sha"
    end_all
    start_launcher "$game" "$tmp/ok-next.journal"
    check_that "the next start's window is up" e2e_wait_journal "$tmp/ok-next.journal" $'^painted$' 60
    check_that "the next start removes the .old" e2e_wait 10 "the .old to go" test ! -e "$game/Launcher.exe.old"
    check "the next start takes nothing (1.0.1 is not newer)" "$(grep -c $'^swap\t' "$tmp/ok-next.journal")" 0
    check "the program under its name is still 1.0.1" "$(sha "$game/Launcher.exe")" "$new_sha"
    end_all
fi

# --- A new program that ends at start: the old one comes back --------------------
publish crash "$ends_at_start"
start_case crash
if check_that "the old copy starts the new program" e2e_wait_journal "$journal" $'^swap\tstarted$' 90; then
    check_that "the old copy says the update failed and it runs" \
        e2e_wait 30 "the failure's line" grep -q "the update to 1.0.1 failed: it ended at start" "$journal.stderr"
    check "the old program is back under its name" "$(sha "$game/Launcher.exe")" "$old_sha"
    check_that "no .old is left" test ! -e "$game/Launcher.exe.old"
    check "the old copy runs on" "$(e2e_alive "$pid")" yes
    check "one window" "$(shown_count "$journal")" 1
    end_all
fi

# --- A flipped byte in the new program: not taken ----------------------------------
publish flip "$new_exe"
printf '\x5a' | dd of="$tmp/srv/flip/objects/$new_sha" bs=1 seek=4096 conv=notrunc status=none
start_case flip
if check_that "the window is up" e2e_wait_journal "$journal" $'^painted$' 90; then
    check_that "the game's files are installed all the same" \
        e2e_wait 30 "Data/patch-4.MPQ" cmp -s "$game/Data/patch-4.MPQ" "$tmp/patches/Data/patch-4.MPQ"
    check_that "the strip says the new launcher was not taken" \
        e2e_wait_journal "$journal" $'^update\t.*\tThe launcher 1.0.1 was not taken: its content does not match the list' 30
    check "nothing is swapped" "$(grep -c $'^swap\t' "$journal")" 0
    check "the program under its name is still 1.0.0" "$(sha "$game/Launcher.exe")" "$old_sha"
    end_all
fi

# --- kill -9 of the old copy at a step of the swap ------------------------------------
# The old copy stops at STEP (the test builds' TOLVENDRIK_TEST_STOP_AT) and
# is killed there. The program under its name is then the verified 1.0.1
# with the 1.0.0 kept beside it, and the next start runs 1.0.1, takes
# nothing and removes the .old.
for step in in-place started; do
    publish "kill-$step" "$new_exe"
    start_case "kill-$step" TOLVENDRIK_TEST_STOP_AT="$step"
    check_that "killed at $step: the old copy stops there" e2e_wait_journal "$journal" $'^stopped\t'"$step"'$' 90 ||
        continue
    [ "$step" = started ] &&
        check_that "killed at $step: the new window is up" e2e_wait_journal "$journal" $'^swap\tmarker-created$' 60
    check "killed at $step: the old copy waits there" "$(e2e_alive "$pid")" yes
    kill -9 "$pid"
    e2e_wait_pid_gone "$pid" 10
    check "killed at $step: 1.0.1 under the name, 1.0.0 kept beside" \
        "$(sha "$game/Launcher.exe") $(sha "$game/Launcher.exe.old")" "$new_sha $old_sha"
    end_all
    start_launcher "$game" "$tmp/kill-$step-next.journal"
    check_that "killed at $step: the next start's window is up" \
        e2e_wait_journal "$tmp/kill-$step-next.journal" $'^painted$' 60
    check_that "killed at $step: it removes the .old" e2e_wait 10 "the .old to go" test ! -e "$game/Launcher.exe.old"
    check "killed at $step: it takes nothing" "$(grep -c $'^swap\t' "$tmp/kill-$step-next.journal")" 0
    end_all
done

e2e_summary
