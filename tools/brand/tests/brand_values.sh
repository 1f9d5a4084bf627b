#!/usr/bin/env bash
# The brand tool hands every value to the build as written, whatever it
# holds: a table of brand files, each through make_brand, then what the
# build does with its output: brand.cmake included by CMake, the C literals
# compiled into a program that prints them, the settings file read back as
# the launcher reads it (the tool checks that itself and refuses what it
# could not keep), and the stored form's string. Faults this shows: a
# value with "]==]" or "]" at the end that CMake took for the end of the
# bracket, "?" sequences, quotes, a code page byte.
# Usage: brand_values.sh MAKE_BRAND FONT WORK
set -uo pipefail
make_brand=$1 font=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
failed=0
check() {  # check WHAT ACTUAL EXPECTED
    if [[ $2 == "$3" ]]; then
        echo "ok: $1"
    else
        printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$3" "$2"
        failed=$((failed + 1))
    fi
}

# case | Name as the brand file writes it | LauncherURL | the name as the
# build must see it | LauncherTitle's line in the settings file (UTF-8 here)
cases=(
    "turkish|Ağrı Dağı|http://h.example/|Ağrı Dağı|Ağrı Dağı"
    "semicolon|Rock;Roll|http://h.example/a;b|Rock;Roll|Rock;Roll"
    "brackets|x]==]y]|http://h.example/]==]]|x]==]y]|x]==]y]"
    "bracket-end|End]|http://h.example/end]|End]|End]"
    "variable|\${HOME} @NAME@ \\;|http://h.example/\${x}|\${HOME} @NAME@ \\;|\${HOME} @NAME@ \\;"
    "trigraph|Why??=|http://h.example/??=??/|Why??=|Why??="
    "quotes|'\"Quoted\"'|http://h.example/'q'|\"Quoted\"|\"\"Quoted\"\""
    "blanks|\" Spaced  \"|http://h.example/| Spaced  |\" Spaced  \""
    "apostrophe|Dragon's Den|http://h.example/|Dragon's Den|Dragon's Den"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r case written url name title <<<"$entry"
    dir=$work/$case
    mkdir -p "$dir"
    printf '[Brand]\nName=%s\nHost=h.example\nLauncherURL=%s\n' "$written" "$url" >"$dir/brand.ini"
    if ! "$make_brand" "$dir/brand.ini" "$dir/out" "$font" 2>"$dir/err"; then
        check "$case: make_brand accepts it" "$(cat "$dir/err")" ""
        continue
    fi
    # CMake: the values as variables, written out again.
    cat >"$dir/read.cmake" <<CMAKE
include("$dir/out/brand.cmake")
file(WRITE "$dir/cmake-name" "\${TOLV_BRAND_NAME}")
file(WRITE "$dir/cmake-url" "\${TOLV_BRAND_LAUNCHER_URL}")
file(WRITE "$dir/brand.h" "#define NAME_UTF8 \${TOLV_BRAND_NAME_UTF8_C}\n#define NAME_1254 \${TOLV_BRAND_NAME_C}\n#define URL \${TOLV_BRAND_LAUNCHER_URL_C}\n")
CMAKE
    if ! cmake -P "$dir/read.cmake" >"$dir/cmake.log" 2>&1; then
        check "$case: CMake reads brand.cmake" "$(cat "$dir/cmake.log")" ""
        continue
    fi
    check "$case: CMake's name" "$(cat "$dir/cmake-name")" "$name"
    check "$case: CMake's page" "$(cat "$dir/cmake-url")" "$url"
    # C: the literals as the program's code gets them.
    printf '#include <cstdio>\n#include "brand.h"\nint main() { std::printf("%%s|%%s|%%s", NAME_UTF8, NAME_1254, URL); }\n' >"$dir/print.cpp"
    if c++ -std=c++20 -Werror -o "$dir/print" "$dir/print.cpp" 2>"$dir/cc.log"; then
        IFS='|' read -r c_utf8 c_1254 c_url <<<"$("$dir/print")"
        check "$case: C's name in UTF-8" "$c_utf8" "$name"
        check "$case: C's name in code page 1254" "$(printf '%s' "$c_1254" | iconv -f CP1254 -t UTF-8)" "$name"
        check "$case: C's page" "$c_url" "$url"
    else
        check "$case: the literals compile" "$(cat "$dir/cc.log")" ""
    fi
    check "$case: the settings file's title" \
        "$(grep -a '^LauncherTitle=' "$dir/out/Launcher.ini" | tr -d '\r' | iconv -f CP1254 -t UTF-8)" "LauncherTitle=$title"
done

# Refused, with the file, the line and the key.
long=http://h.example/$(printf 'a%.0s' {1..2040})
printf '[Brand]\nName=X\nHost=h.example\n\nOptionsURL=%s\n' "$long" >"$work/long.ini"
"$make_brand" "$work/long.ini" "$work/long" "$font" 2>"$work/long.err"
check "an address longer than the launcher keeps is refused" "$(cat "$work/long.err")" \
    "$work/long.ini:5: OptionsURL: the address has ${#long} characters; the launcher reads at most 2047"
check "nothing is written for it" "$(ls "$work/long" 2>/dev/null)" ""

# The patch list: its mirrors and key reach the build and the settings
# file as the launcher reads them; the key is checked by the launcher's own
# reader, and one without the other is refused.
key=RWSbbWxagqv2ipDqQjebcbWoyKDB1V7MtLBFGJXXT8bzeHL6IhOYT43P
printf '[Brand]\nName=X\nHost=h.example\nPatchURL=https://p.example/wow/manifest.json   http://m.example/m.json\nPatchKey=%s\n' \
    "$key" >"$work/patches.ini"
if "$make_brand" "$work/patches.ini" "$work/patches" "$font" 2>"$work/patches.err"; then
    printf 'include("%s")\nfile(WRITE "%s" "${TOLV_BRAND_PATCH_URL}|${TOLV_BRAND_PATCH_KEY}")\n' \
        "$work/patches/brand.cmake" "$work/patches/values" >"$work/patches.cmake"
    cmake -P "$work/patches.cmake" >/dev/null 2>&1
    check "the patch list's mirrors and key reach CMake" "$(cat "$work/patches/values" 2>/dev/null)" \
        "https://p.example/wow/manifest.json http://m.example/m.json|$key"
    check "and the settings file" "$(sed -n '/^\[Patches\]/,$p' "$work/patches/Launcher.ini" | tr -d '\r')" \
        "$(printf '[Patches]\nManifestURL=https://p.example/wow/manifest.json http://m.example/m.json\nPublicKey=%s' "$key")"
else
    check "make_brand accepts a patch list" "$(cat "$work/patches.err")" ""
fi
printf '[Brand]\nName=X\nHost=h.example\nPatchURL=https://p.example/m.json\nPatchKey=RWSbbWxagqv2ipDq!jebcbWoyKDB1V7MtLBFGJXXT8bzeHL6IhOYT43P\n' \
    >"$work/badkey.ini"
"$make_brand" "$work/badkey.ini" "$work/badkey" "$font" 2>"$work/badkey.err"
check "a patch key that is no minisign key is refused" \
    "$(grep -c "^$work/badkey.ini:5: PatchKey: .* is not a minisign public key" "$work/badkey.err")" 1
printf '[Brand]\nName=X\nHost=h.example\nPatchKey=%s\n' "$key" >"$work/keyalone.ini"
"$make_brand" "$work/keyalone.ini" "$work/keyalone" "$font" 2>"$work/keyalone.err"
check "a patch key without an address is refused" "$(cat "$work/keyalone.err")" \
    "$work/keyalone.ini:4: PatchKey: given without PatchURL; launchers fetch patches only with both"

echo "$failed failed"
[[ $failed -eq 0 ]]
