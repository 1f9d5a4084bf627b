#!/usr/bin/env bash
# Benchmark of the news panel: the launcher against the programs it is
# measured by, each started from exec on a private display, interleaved run
# by run:
#   - the launcher as it ships (the panel's GPU compositing off);
#   - the launcher with [Linux] Compositing=1;
#   - the launcher with a patch list configured: its update starts beside
#     the window (the list is not there, so it ends with a message);
#   - a bare undecorated GTK window of 806 x 633 (bench_bare_gtk_window);
#   - the same window with a WebKit view loading the same page, made before
#     the window is shown, as a plain program would (bench_plain_web_view).
# For each: the window mapped, the page painted in the panel, and the
# proportional set size of the process and every process below it (the
# engine's helpers) once the page shows. Medians over the runs.
#
#   tests/e2e/news/bench_news_panel.sh LAUNCHER BARE_WINDOW PLAIN_WEB_VIEW [RUNS]
#
# The window's map is seen as it happens (an X event, start_until_mapped.py);
# the page's paint from reading one pixel of the panel from the server about
# every 2 ms (wait_pixel.py).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../own_network.sh"
source "$here/../lib.sh"

launcher=${1:?launcher program}
bare=$(realpath "${2:?bare GTK window program}")
plain=$(realpath "${3:?plain web view program}")
runs=${4:-9}

e2e_init
e2e_start_x
e2e_start_wm

e2e_spawn python3 "$here/page_server.py" "$here/pages" "$E2E_TMP/port" "$E2E_TMP/server.log"
port=$(e2e_poll 10 "the page server" cat "$E2E_TMP/port") || e2e_fail "the page server did not start"

game="$E2E_TMP/game"
mkdir -p "$game/Data/enGB" "$E2E_TMP/home"
cp "$launcher" "$game/Launcher"
printf '#!/bin/sh\n' >"$game/Wow.exe"
chmod +x "$game/Wow.exe"
page="http://127.0.0.1:$port/demo/"
# The realm's status is checked as it ships, here against the page server's
# port: a connection opened and closed beside the window's start.
printf '[Options]\nLauncherURL=%s\nRealmListURL=127.0.0.1:%s\n' "$page" "$port" >"$game/Launcher.ini"
game_gpu="$E2E_TMP/game-gpu"
cp -r "$game" "$game_gpu"
printf '[Linux]\nCompositing=1\n' >>"$game_gpu/Launcher.ini"
game_patches="$E2E_TMP/game-patches"
cp -r "$game" "$game_patches"
printf '[Patches]\nManifestURL=http://127.0.0.1:%s/patches/manifest.json\nPublicKey=%s\n' "$port" \
    "$(sed -n 2p "$here/../../../launcher/patches/tests/keys/test.pub")" >>"$game_patches/Launcher.ini"

# The process and everything below it.
process_tree() {
    local pid=$1 child
    echo "$pid"
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
        process_tree "$child"
    done
}

pss_kib() {  # the summed Pss of the tree under $1
    local total=0 pid kib
    for pid in $(process_tree "$1"); do
        kib=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null)
        total=$((total + ${kib:-0}))
    done
    echo "$total"
}

# One run of a program: prints "WINDOW_MS PAINT_MS PSS_MIB" (PAINT_MS is "-"
# for a program without a page).
measure_once() {  # measure_once DIR WITH_PAGE PROGRAM ARGS...
    local dir=$1 with_page=$2
    shift 2
    local start wid shown painted=- pid
    read -r pid shown start < <(env HOME="$E2E_TMP/home" XDG_CACHE_HOME="$E2E_TMP/home/.cache" \
        timeout 20 python3 "$here/start_until_mapped.py" "$dir" "$@")
    [[ -n $pid ]] || e2e_fail "could not start $*"
    E2E_PIDS+=("$pid")
    [[ $shown != - ]] || e2e_fail "no window of $*"
    wid=$(e2e_wait_window_pid "$pid" 10) || e2e_fail "no window of $* to look at"
    if [[ $with_page == yes ]]; then
        painted=$(python3 "$here/wait_pixel.py" "$wid" 8 35 "42 34 22" 20) || e2e_fail "the page did not paint in $*"
        painted=$((painted - start))
    fi
    # The engine's helpers settle after the first paint.
    sleep 2
    echo "$shown $painted $(($(pss_kib "$pid") / 1024))"
    e2e_stop "$pid"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

labels=("launcher" "launcher, Compositing=1" "bare GTK window" "plain web view" "launcher, patch list")
declare -A window paint memory
for ((run = 1; run <= runs; run++)); do
    for i in 0 1 2 3 4; do
        case $i in
        0) result=$(measure_once "$game" yes ./Launcher) ;;
        1) result=$(measure_once "$game_gpu" yes ./Launcher) ;;
        2) result=$(measure_once "$E2E_TMP" no "$bare") ;;
        3) result=$(measure_once "$E2E_TMP" yes "$plain" "$page") ;;
        4) result=$(measure_once "$game_patches" yes ./Launcher) ;;
        esac
        [[ -n $result ]] || exit 1
        read -r w p m <<<"$result"
        window[$i]+="$w "
        paint[$i]+="$p "
        memory[$i]+="$m "
        printf '%-24s run %d: window %5d ms, page painted %5s ms, tree PSS %4d MiB\n' "${labels[$i]}" "$run" \
            "$w" "$p" "$m"
    done
done

echo "runs: $runs each, interleaved (the first may include cold disk caches); load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| %-24s | %14s | %14s | %12s |\n' program "window mapped" "page painted" "tree PSS"
printf '|%s|%s|%s|%s|\n' "--------------------------" "----------------" "----------------" "--------------"
for i in 0 1 2 3 4; do
    p=-
    [[ $i == 2 ]] || p="$(median ${paint[$i]}) ms"
    # shellcheck disable=SC2086
    printf '| %-24s | %11s ms | %14s | %8s MiB |\n' "${labels[$i]}" "$(median ${window[$i]})" "$p" \
        "$(median ${memory[$i]})"
done
