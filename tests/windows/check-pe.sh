#!/bin/sh
# Checks a built Windows program without running it (the 32-bit one cannot
# run on these machines): its PE format, that it is a GUI program, that it
# carries resources, and that it imports only DLLs every Windows has, so the
# one file runs without any MinGW DLL beside it.
# Usage: check-pe.sh <program.exe> <pei-i386|pei-x86-64>
set -eu
program=${1:?usage: check-pe.sh <program.exe> <format>}
format=${2:?usage: check-pe.sh <program.exe> <format>}

case $format in
pei-i386) objdump=i686-w64-mingw32-objdump ;;
pei-x86-64) objdump=x86_64-w64-mingw32-objdump ;;
*) echo "unknown format $format" >&2; exit 2 ;;
esac

headers=$("$objdump" -p "$program")
fail=0
expect() {
    if ! printf '%s\n' "$headers" | grep -Eq "$1"; then
        echo "FAIL: $program: $2" >&2
        fail=1
    fi
}
expect "file format $format\$" "not $format"
expect '^Subsystem[[:space:]]+0*2[[:space:]]' "not a Windows GUI program (subsystem 2)"
expect 'Resource Directory \[\.rsrc\]' "no resources"

imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $imports; do
    case $dll in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
    version.dll | msvcrt.dll | comctl32.dll | shlwapi.dll | ws2_32.dll | api-ms-win-*.dll) ;;
    *)
        echo "FAIL: $program imports $dll, which does not come with Windows" >&2
        fail=1
        ;;
    esac
done
[ "$fail" -eq 0 ] && echo "$program: $format, GUI, resources, imports: $(echo $imports)"
exit $fail
