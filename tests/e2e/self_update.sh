#!/usr/bin/env bash
# The launcher updates itself, on a virtual display against nginx on
# loopback, from lists made by scripts/publish.sh --launchers out of a
# folder laid out as the release kit's dist/:
#   - the program at version N updates itself to N+1 (the test build's
#     LauncherNext): the old copy ends once the new window is up, at the same
#     place; the new copy updates the game's files; a second start while it
#     runs is refused, and the next start finds nothing more to do;
#   - a table of faults: a flipped byte in the new program (not taken, the
#     game's files go on); a program that crashes at start (the old copy puts
#     itself back, says so, and stays); another brand's list (refused whole);
#     a lower version (not taken); kill -9 of the old copy and of the new one
#     at each step of the swap (a start afterwards gives one working launcher,
#     the old version at worst, and the folder holds no stray copy); two
#     starts during the swap (no third window);
#   - with --release, LAUNCHER and LAUNCHER_NEXT are the release kit's Linux
#     programs (tests/release/self_update.sh), without the journal: only
#     the update itself runs, seen from outside.
# Screenshots of the strip ("Updating the launcher to ...", the failure
# line, the flipped byte) are kept in OUT_FOLDER for a person to look at.
#
# Usage: self_update.sh LAUNCHER LAUNCHER_NEXT WOW_EXE OUT_FOLDER [--release]
# TOLV_PATCH_MANIFEST names the list writer (publish.sh builds one without).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/nginx.sh"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
launcher=$(realpath "${1:?launcher program}")
next=$(realpath "${2:?the same program at a higher version}")
wow=$(realpath "${3:?game executable}")
out=$(mkdir -p "${4:?screenshot folder}" && realpath "$4") || e2e_fail "no screenshot folder $4"
release_only=${5:-}
keys=$here/launcher/patches/tests/keys
version_of() { "$1" --version | awk '{print $NF}'; }
old_version=$(version_of "$launcher")
new_version=$(version_of "$next")

e2e_init
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_DATA_HOME="$E2E_TMP/data"
export XDG_STATE_HOME="$E2E_TMP/state"
mkdir -p "$HOME"
games=$E2E_TMP/games
# The copies this test's launchers started themselves (the new programs)
# are no children of the script: ended by their numbers, found by their
# folder, which is this test's own.
copies() { pgrep -f -x "$1/Launcher"; }
end_copies() {
    local p
    for p in $(pgrep -f "^$games/"); do kill -9 "$p" 2>/dev/null; done
}
trap 'end_copies; e2e_cleanup' EXIT

# nginx's workers run as another user when started by root: they read the
# served folder through the test's own.
chmod 755 "$E2E_TMP"
port=$(nginx_free_port)
served=$E2E_TMP/served
mkdir -p "$served"
nginx_conf "$E2E_TMP/nginx" <<CONF
    access_log off;
    server { listen 127.0.0.1:$port; root $served; }
CONF
e2e_spawn nginx -e "$E2E_TMP/nginx/error.log" -c "$E2E_TMP/nginx/nginx.conf"
e2e_wait 10 "nginx" bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || e2e_fail "nginx did not start"

patches=$E2E_TMP/patches
mkdir -p "$patches/Data"
echo "patch four" >"$patches/Data/patch-4.MPQ"
# site NAME PROGRAM ARCHIVE: the patches and PROGRAM, packed as the kit packs
# the Linux program (ARCHIVE, named as the kit names it), published.
site() {
    local dist=$E2E_TMP/dist/$1
    mkdir -p "$dist/pack"
    cp "$2" "$dist/pack/Launcher"
    tar -czf "$dist/$3" -C "$dist/pack" Launcher && rm -r "$dist/pack"
    "$here/scripts/publish.sh" --key "$keys/test.key" --base-url "http://127.0.0.1:$port/$1" \
        --launchers "$dist" "$patches" "$served/$1" >/dev/null || e2e_fail "publish.sh --launchers failed for $1"
}
archive=tolvendrik-launcher-$new_version-linux-x86_64.tar.gz
site good "$next" "$archive"
next_sha=$(sha256sum <"$next") && next_sha=${next_sha%% *}
if [[ $release_only != --release ]]; then
site flipped "$next" "$archive"
printf '\x00' | dd of="$served/flipped/objects/$next_sha" bs=1 seek=1000 conv=notrunc status=none
# A program that dies of a crash two seconds after its start.
crasher=$E2E_TMP/crasher
printf '#!/bin/sh\nsleep 2\nkill -SEGV $$\n' >"$crasher"
chmod 755 "$crasher"
site crash "$crasher" "$archive"
site brand "$next" "eversong-vale-launcher-$new_version-linux-x86_64.tar.gz"
site lower "$next" tolvendrik-launcher-0.9.0-linux-x86_64.tar.gz
fi

e2e_start_x
e2e_start_wm

new_game() {  # new_game NAME SITE [PROGRAM]: a game folder whose settings name SITE's list
    local dir=$games/$1
    # A runtime folder of its own: the single-copy guard is one per user
    # and brand, and each case's copies meet only each other.
    mkdir -p "$dir/Data/enGB" "$dir/runtime" && chmod 700 "$dir/runtime"
    cp "${3:-$launcher}" "$dir/Launcher"
    cp "$wow" "$dir/Wow.exe"
    printf '[Options]\nLauncherURL=about:blank\nRealmStatus=0\n[Patches]\nManifestURL=%s\nPublicKey=%s\n' \
        "http://127.0.0.1:$port/$2/manifest.json" "$(grep ^RW "$keys/test.pub")" >"$dir/Launcher.ini"
    echo "$dir"
}
start() {  # start DIR [NAME=VALUE...]: sets pid; the journal is DIR/journal.log
    e2e_spawn env -C "$1" TOLVENDRIK_TEST_JOURNAL="$1/journal.log" XDG_RUNTIME_DIR="$1/runtime" "${@:2}" "$1/Launcher"
    pid=$E2E_LAST_PID
}
journal_lines() { grep -cP "$2" "$1/journal.log" 2>/dev/null || true; }
wait_lines() {  # wait_lines DIR REGEX COUNT [TIMEOUT]: until the journal holds COUNT such lines
    e2e_wait "${4:-30}" "$3 journal lines $2" bash -c '(( $(grep -cP "$1" "$2") >= $3 ))' _ "$2" "$1/journal.log" "$3"
}
shot() {  # shot DIR NAME: the window's bottom, where the strip is
    local wid x y
    wid=$(e2e_wait_window_pid "$(copies "$1" | head -n 1)" 10) || return
    read -r x y _ _ < <(e2e_window_geometry "$wid")
    import -window root -crop "806x130+$x+$((y + 503))" +repage "$out/$2.png"
}
is_version() { cmp -s "$1/Launcher" "$2"; }
# The processes that hold DIR's single-copy guard (its runtime folder's lock).
guard_holders() {
    local p
    for p in /proc/[0-9]*; do
        ls -l "$p/fd" 2>/dev/null | grep -q "$1/runtime/.*\.lock" && echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline")"
    done
}
no_guard_holder() { [[ -z $(guard_holders "$1") ]]; }
report() {  # report DIR: what a failed wait leaves to look at
    ls -la "$1" >&2
    tail -n 12 "$1/journal.log" >&2
    guard_holders "$1" | sed 's/^/guard held by /' >&2
}
installed() { cmp -s "$1/Data/patch-4.MPQ" "$patches/Data/patch-4.MPQ"; }
# No stray program: no kept copy, no marker, no launcher left in staging.
clean() {
    [[ ! -e $1/Launcher.old && ! -e $1/Launcher.patches-started ]] &&
        ! ls "$1/Launcher.patches-staging" 2>/dev/null | grep -q "$next_sha"
}

if [[ $release_only != --release ]]; then
# 1. The update, end to end.
g=$(new_game good good)
start "$g"
old=$pid
wid=$(e2e_wait_window_pid "$old" 20) || e2e_fail "no window"
old_place=$(e2e_window_geometry "$wid")
e2e_wait_pid_gone "$old" 40 || e2e_fail "the old copy did not end"
check "the swap's steps, in order" "$(grep -oP '^swap\t\K.*' "$g/journal.log" | tr '\n' ' ')" \
    "verified in-place started window-up marker-created marker-seen "
check "one copy runs" "$(copies "$g" | wc -l)" 1
new=$(copies "$g")
check_that "the program is the new one" is_version "$g" "$next"
check "its version" "$(version_of "$g/Launcher")" "$new_version"
check_that "no kept copy" clean "$g"
wid=$(e2e_wait_window_pid "$new" 10) || e2e_fail "the new copy has no window"
check "the new window stands where the old one stood" "$(e2e_window_geometry "$wid")" "$old_place"
wait_lines "$g" '^update\tThe update to version 1 is installed' 1 || e2e_fail "the new copy did not update the files"
check_that "the new copy updated the game's files" installed "$g"
start "$g"
check "a second start is refused" "$(e2e_wait_exit "$pid" 20)" 0
check "still one copy" "$(copies "$g")" "$new"
kill "$new" && e2e_wait_pid_gone "$new" 10
start "$g"
wait_lines "$g" '^update\tThe game is up to date' 1 || e2e_fail "the next start did not check"
check "the next start swaps nothing" "$(journal_lines "$g" '^swap\t')" 6
e2e_stop "$pid"

# 2. Faults the player must never be stranded by.
g=$(new_game crash crash)
start "$g"
old=$pid
wait_lines "$g" '^swap\tstarted$' 1 || e2e_fail "the crashing program was not started"
sleep 0.3 && shot "$g" updating
wait_lines "$g" '^update\t' 2 || e2e_fail "the session did not run again"
sleep 0.3 && shot "$g" failed
check "the old copy runs on" "$(e2e_alive "$old")" yes
check_that "its program is back" is_version "$g" "$launcher"
check_that "nothing stray" clean "$g"
check_that "the failed version is remembered" grep -q "\"failed\":\"$new_version\"" "$g/Launcher.patches-launcher"
check_that "the game's files updated all the same" installed "$g"
check_that "its window stays" e2e_wait_window_pid "$old" 5 >/dev/null
e2e_stop "$old"

g=$(new_game flipped flipped)
start "$g"
wait_lines "$g" "^update\t.*\tThe launcher $new_version was not taken: its content does not match" 1 ||
    e2e_fail "the flipped byte was not reported"
sleep 0.3 && shot "$g" flipped-byte
check_that "a flipped byte: not taken" is_version "$g" "$launcher"
check_that "a flipped byte: the files go on" installed "$g"
check_that "a flipped byte: nothing stray" clean "$g"
e2e_stop "$pid"

g=$(new_game brand brand)
start "$g"
wait_lines "$g" "^update\tUpdate refused: the patch list is made for another launcher \('eversong-vale-launcher'\)" 1 ||
    e2e_fail "another brand's list was not refused"
check_that "another brand: the program stays" is_version "$g" "$launcher"
check_that "another brand: no file installed" test ! -e "$g/Data/patch-4.MPQ"
e2e_stop "$pid"

g=$(new_game lower lower)
start "$g"
wait_lines "$g" '^update\tThe update to version 1 is installed' 1 || e2e_fail "the lower version's list did not install"
check "a lower version: no swap" "$(journal_lines "$g" '^swap\t')" 0
check_that "a lower version: the program stays" is_version "$g" "$launcher"
e2e_stop "$pid"

# kill -9 at each step: of the old copy (its steps) and of the new one.
# What is left settles, every copy ends, and a start afterwards must give
# one launcher with its window, at the version given, and a clean folder.
for case in verified:old:new in-place:old:new started:old:new marker-seen:old:new \
            window-up:new:old marker-created:new:new; do
    IFS=: read -r step victim final <<<"$case"
    g=$(new_game "kill-$step" good)
    start "$g" TOLVENDRIK_TEST_STOP_AT="$step"
    old=$pid
    wait_lines "$g" "^stopped\t$step\$" 1 || { check "stopped at $step" no yes; continue; }
    target=$old
    [[ $victim == new ]] && target=$(copies "$g" | grep -vx "$old")
    kill -9 "$target"
    if [[ $step == window-up ]]; then
        wait_lines "$g" '^update\tThe update to version 1 is installed' 1
    elif [[ $step == marker-created ]]; then
        e2e_wait_pid_gone "$old" 10
    fi
    for p in $(copies "$g"); do e2e_stop "$p"; done
    e2e_wait 10 "every copy gone after kill -9 at $step" no_guard_holder "$g" || report "$g"
    start "$g"
    settled() { [[ $(copies "$g" | wc -l) == 1 ]] && clean "$g" && installed "$g"; }
    e2e_wait 40 "one clean launcher after kill -9 at $step" settled || report "$g"
    want=$next && [[ $final == old ]] && want=$launcher
    check_that "kill -9 of the $victim copy at $step: one clean launcher" settled
    check_that "kill -9 of the $victim copy at $step: the $final version" is_version "$g" "$want"
    check_that "kill -9 of the $victim copy at $step: its window" e2e_wait_window_pid "$(copies "$g")" 20 >/dev/null
    for p in $(copies "$g"); do e2e_stop "$p"; done
done

# Two starts during the swap: the old copy stopped once the new one runs;
# each further start is refused without a window of its own.
g=$(new_game twice good)
start "$g" TOLVENDRIK_TEST_STOP_AT=started
old=$pid
wait_lines "$g" '^stopped\tstarted$' 1 || e2e_fail "no swap to start into"
wait_lines "$g" '^swap\tmarker-created$' 1 || e2e_fail "the new copy did not come up"
for extra in 1 2; do
    e2e_spawn env -C "$g" TOLVENDRIK_TEST_JOURNAL="$g/extra$extra.log" XDG_RUNTIME_DIR="$g/runtime" "$g/Launcher"
    extras+=("$E2E_LAST_PID")
done
for p in "${extras[@]}"; do check "a start during the swap is refused" "$(e2e_wait_exit "$p" 20)" 0; done
check "no window of its own" "$(cat "$g"/extra*.log | grep -c '^shown' || true)" 0
check "two copies, the old and the new" "$(copies "$g" | wc -l)" 2
kill -9 "$old"
e2e_wait_pid_gone "$old" 5
check "one window once the old copy is gone" "$(copies "$g" | wc -l)" 1
end_copies

else
# The release kit's programs, without a journal.
    g=$(new_game release good)
    e2e_spawn env -C "$g" XDG_RUNTIME_DIR="$g/runtime" "$g/Launcher"
    old=$E2E_LAST_PID
    e2e_wait_window_pid "$old" 20 >/dev/null || e2e_fail "the release program shows no window"
    e2e_wait_pid_gone "$old" 40 || e2e_fail "the release program did not hand over"
    check "the release program updated itself" "$(version_of "$g/Launcher")" "$new_version"
    check_that "the release program: the new one" is_version "$g" "$next"
    check_that "the release program: nothing kept" clean "$g"
    check_that "the release program's new window is up" e2e_wait_window_pid "$(copies "$g")" 20 >/dev/null
    e2e_spawn env -C "$g" XDG_RUNTIME_DIR="$g/runtime" "$g/Launcher"
    check "the release program: a second start does nothing" "$(e2e_wait_exit "$E2E_LAST_PID" 20)" 0
    check "the release program: one copy" "$(copies "$g" | wc -l)" 1
    end_copies
fi
echo "screenshots in $out"
e2e_summary
