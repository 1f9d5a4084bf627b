#!/usr/bin/env bash
# Benchmark of the news panel: over several runs of the real launcher on a
# private display, the time from exec to the window on screen and to the news
# page painted in the panel, and the memory of the launcher with the browser
# engine's processes once the page shows (proportional set size, summed over
# the launcher and every process below it).
#
#   tests/e2e/news/bench_news_panel.sh LAUNCHER [RUNS]
#
# Each run is measured twice: as the product runs (the engine picks its
# compositing) and with WEBKIT_DISABLE_COMPOSITING_MODE=1, as the tests run.
# Times come from polling: the window every 20 ms, the panel's pixels every
# screenshot (about 50 ms), so they are upper bounds to that precision.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/own_network.sh"
source "$here/../lib.sh"

launcher=${1:?launcher program}
runs=${2:-5}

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
printf '[Options]\nLauncherURL=http://127.0.0.1:%s/demo/\n' "$port" >"$game/Launcher.ini"

now_ms() { date +%s%3N; }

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

measure() {  # measure LABEL ENV...: prints one line per run, then the medians
    local label=$1
    shift
    local run start wid shown painted pid pixel times_window=() times_paint=() memory=()
    for ((run = 1; run <= runs; run++)); do
        start=$(now_ms)
        (cd "$game" && exec env HOME="$E2E_TMP/home" XDG_CACHE_HOME="$E2E_TMP/home/.cache" "$@" ./Launcher) &
        pid=$!
        E2E_PIDS+=("$pid")
        wid=""
        while [[ -z $wid ]]; do
            wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
            [[ -n $wid ]] || sleep 0.02
            (($(now_ms) - start < 20000)) || e2e_fail "no window"
        done
        shown=$(now_ms)
        while :; do
            import -window "$wid" "$E2E_TMP/shot.png" 2>/dev/null
            pixel=$(e2e_pixel "$E2E_TMP/shot.png" 8 35)
            [[ $pixel == "42 34 22" ]] && break
            (($(now_ms) - start < 20000)) || e2e_fail "the page did not paint"
        done
        painted=$(now_ms)
        sleep 2
        times_window+=($((shown - start)))
        times_paint+=($((painted - start)))
        memory+=($(($(pss_kib "$pid") / 1024)))
        printf '%-22s run %d: window %5d ms, page painted %5d ms, memory %4d MiB\n' \
            "$label" "$run" "${times_window[-1]}" "${times_paint[-1]}" "${memory[-1]}"
        e2e_stop "$pid"
    done
    median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    printf '%-22s median: window %5d ms, page painted %5d ms, memory %4d MiB\n' "$label" \
        "$(median "${times_window[@]}")" "$(median "${times_paint[@]}")" "$(median "${memory[@]}")"
}

echo "launcher: $launcher"
echo "runs: $runs each (the first may include cold disk caches)"
measure "as the product runs"
measure "without compositing" WEBKIT_DISABLE_COMPOSITING_MODE=1
