#!/usr/bin/env bash
# Runs one command on a private X display (Xvfb) managed by openbox, then
# tears both down. Exit status: the command's own.
#
#   tests/e2e/with_display.sh PROGRAM ARGS...
#
# E2E_SCREEN picks the screen (default 1920x1080x24). Used by CTest to run
# the tests that need a display; listing a GoogleTest program's tests needs
# none, so that goes straight through.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for arg in "$@"; do
    [[ $arg == --gtest_list_tests* ]] && exec "$@"
done

e2e_init
e2e_start_x "${E2E_SCREEN:-1920x1080x24}"
e2e_start_wm
"$@"
