#!/usr/bin/env bash
# Runs one libFuzzer target for a while over its seeds. New inputs go to a
# temporary folder, so the committed seeds stay as they are. Exits 77 (the
# test is skipped) when the fuzz build is not there.
#
# Usage: run.sh FUZZER SEED_FOLDER SECONDS
set -euo pipefail
fuzzer=$(realpath -m "$1") seeds=$(realpath -m "$2") seconds=$3
if [[ ! -x $fuzzer ]]; then
    echo "no fuzz build at $fuzzer (cmake --preset fuzz && cmake --build --preset fuzz)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# At the lowest priority: a run lasts a fixed time, not a fixed amount of
# work, so beside other tests it takes what they leave of the processor
# instead of slowing them down.
nice -n 19 "$fuzzer" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 2>&1 | tail -25
