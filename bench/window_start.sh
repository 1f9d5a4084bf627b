#!/usr/bin/env bash
# Start-up benchmark of a window: time from exec to the window mapped, and
# peak memory, over several runs, on a private X display with openbox.
#
#   bench/window_start.sh BUILD_DIR [RUNS] [-- PROGRAM ARGS...]
#
# Without a program it measures the bare GTK window of 806 x 633
# (bench_bare_gtk_window), the baseline for the launcher. With one it
# measures that program the same way (start it from the folder it needs).
# Needs a build configured with -DTOLV_BUILD_BENCH=ON:
#   cmake --build BUILD_DIR --target bench_bare_gtk_window bench_window_start
# E2E_SCREEN picks the screen (default 1920x1080x24).
# The launcher, this bare window and a plain program with a web view are
# compared run by run, with the page and memory, by
# tests/e2e/news/bench_news_panel.sh.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/e2e/lib.sh"

[[ $# -ge 1 ]] || e2e_fail "usage: $0 BUILD_DIR [RUNS] [-- PROGRAM ARGS...]"
build=$(cd "$1" && pwd)
shift
runs=10
if [[ $# -ge 1 && $1 != -- ]]; then
    runs=$1
    shift
fi
[[ $# -ge 1 && $1 == -- ]] && shift
tool="$build/bench/bench_window_start"
[[ -x $tool ]] || e2e_fail "missing $tool (build the bench targets)"
if [[ $# -eq 0 ]]; then
    set -- "$build/bench/bench_bare_gtk_window"
    [[ -x $1 ]] || e2e_fail "missing $1 (build the bench targets)"
fi

e2e_init
e2e_start_x "${E2E_SCREEN:-1920x1080x24}"
e2e_start_wm
echo "program: $*"
echo "runs: $runs (the first may include cold disk caches)"
"$tool" --runs "$runs" --settle 1 -- "$@"
