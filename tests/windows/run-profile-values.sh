#!/usr/bin/env bash
# The Windows program's settings reader (the 64-bit build's platform layer,
# under Wine with the ANSI code page 1254) against the Linux program's, over
# the same files of the settings table: every value must show the same
# characters (tests/windows/ProfileValues.cpp).
# Usage: run-profile-values.sh <win64-build-dir> <linux ProfileValues program>
set -eu
usage="usage: run-profile-values.sh <win64-build-dir> <linux-program>"
build_dir=$(cd "${1:?$usage}" && pwd)
linux_program=$(realpath "${2:?$usage}")
windows_program=$build_dir/tests/windows/ProfileValues.exe
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$windows_program" ] || { echo "missing $windows_program" >&2; exit 1; }

source "$here/wine-session.sh"
source "$here/turkish-locale.sh"
tolv_turkish_locale "$E2E_TMP"

files=$E2E_TMP/files
mkdir -p "$files"
"$linux_program" write "$files"
"$linux_program" read "$files" >"$E2E_TMP/linux.txt"
wine_run 300 "$windows_program" read "$(wine_path "$files")" | tr -d '\r' >"$E2E_TMP/windows.txt"

echo "$(wc -l <"$E2E_TMP/linux.txt") values"
if ! diff -u --label linux "$E2E_TMP/linux.txt" --label windows "$E2E_TMP/windows.txt"; then
    echo "FAIL: the two programs read the settings differently" >&2
    exit 1
fi
# The table must have reached the files: the Turkish title in every encoding.
title=$(printf 'LauncherTitle \xc5\x9eafak Diyar\xc4\xb1')
for c in turkish_utf8 turkish_utf8_bom turkish_utf16le_bom turkish_cp1254 turkish_mixed; do
    grep -qxF "$c $title" "$E2E_TMP/windows.txt" || { echo "FAIL: $c does not read as the Turkish title" >&2; exit 1; }
done
echo "PASS"
