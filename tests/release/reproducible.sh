#!/usr/bin/env bash
# Two release runs with the same brand file and commit give byte-identical
# archives: the same SHA256SUMS. The brand's build trees are removed between
# the runs, so the second one builds, links, paints and packs everything
# again (the compiler cache may hand back the same objects).
# Usage: reproducible.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

rm -rf "$work/first" "$work/second"
eversong_brand "$work/eversong.ini"
check_that "the first run succeeds" release "$work/first" "$work/eversong.ini" || { cat "$work/release.log"; finish; exit; }
rm -rf "${TOLV_RELEASE_BUILD_DIR:-$root/build/release}/brand-eversong"
check_that "the second run succeeds" release "$work/second" "$work/eversong.ini" || { cat "$work/release.log"; finish; exit; }
check_that "SHA256SUMS is written" test -s "$work/first/SHA256SUMS"
check_that "both runs give the same SHA256SUMS" cmp "$work/first/SHA256SUMS" "$work/second/SHA256SUMS"
for f in "$work/first"/*.zip "$work/first"/*.tar.gz; do
    check_that "$(basename "$f") is byte for byte the same" cmp "$f" "$work/second/$(basename "$f")"
done
finish
