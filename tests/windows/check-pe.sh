#!/bin/sh
# Checks a built Windows program without running it (the 32-bit one cannot
# run on these machines): its PE format, that it is a GUI program, that it
# carries resources, that it imports only DLLs every Windows has, so the one
# file runs without any MinGW DLL beside it, and that its manifest asks for
# the player's own rights (no file virtualization), today's controls and
# today's Windows versions.
#
# With --shipped, also what a program handed out to players must be: none of
# the thread-context imports that virus scanners read as code injection
# (SuspendThread, GetThreadContext, SetThreadContext), and at most 1.5 MB.
# Usage: check-pe.sh [--shipped] <program.exe> <pei-i386|pei-x86-64>
set -eu
shipped=0
if [ "${1:-}" = --shipped ]; then
    shipped=1
    shift
fi
program=${1:?usage: check-pe.sh [--shipped] <program.exe> <format>}
format=${2:?usage: check-pe.sh [--shipped] <program.exe> <format>}

case $format in
pei-i386) objdump=i686-w64-mingw32-objdump ;;
pei-x86-64) objdump=x86_64-w64-mingw32-objdump ;;
*) echo "unknown format $format" >&2; exit 2 ;;
esac

headers=$("$objdump" -p "$program")
fail=0
failed() {
    echo "FAIL: $program: $1" >&2
    fail=1
}
expect() {
    printf '%s\n' "$headers" | grep -Eq "$1" || failed "$2"
}
expect "file format $format\$" "not $format"
expect '^Subsystem[[:space:]]+0*2[[:space:]]' "not a Windows GUI program (subsystem 2)"
expect 'Resource Directory \[\.rsrc\]' "no resources"

imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $imports; do
    case $dll in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
    version.dll | msvcrt.dll | comctl32.dll | shlwapi.dll | ws2_32.dll | urlmon.dll | api-ms-win-*.dll) ;;
    # The patch update's network and SHA-256: in every Windows since Vista.
    winhttp.dll | bcrypt.dll) ;;
    *) failed "imports $dll, which does not come with Windows" ;;
    esac
done

# The manifest: resource type 24 (RT_MANIFEST), id 1, read from the resource
# section by hand (no PE tool of Debian's prints it).
manifest=$(python3 - "$program" <<'PY'
import struct, sys

data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
optional = pe + 24
magic = struct.unpack_from("<H", data, optional)[0]
directories = optional + (96 if magic == 0x10B else 112)
resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
table = optional + optional_size

def offset(rva):
    for i in range(sections):
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + i * 40 + 8)
        if address <= rva < address + max(size, raw_size):
            return raw + rva - address
    sys.exit("resource address outside every section")

root = offset(resource_rva)

def entry(directory, wanted):
    # The entry of `wanted` (an id; None for the first), as (is_directory, offset).
    named, ids = struct.unpack_from("<HH", data, directory + 12)
    for i in range(named + ids):
        name, target = struct.unpack_from("<II", data, directory + 16 + i * 8)
        if wanted is None or (not name & 0x80000000 and name == wanted):
            return bool(target & 0x80000000), root + (target & 0x7FFFFFFF)
    sys.exit(1)

_, types = entry(root, 24)
_, languages = entry(types, 1)
_, leaf = entry(languages, None)
rva, size = struct.unpack_from("<II", data, leaf)
sys.stdout.write(data[offset(rva):offset(rva) + size].decode("utf-8"))
PY
) || manifest=
# The manifest's XML on one line, blanks squeezed, for the checks below.
manifest=$(printf '%s' "$manifest" | tr '\r\n\t' '   ' | tr -s ' ')
in_manifest() {
    [ -z "$manifest" ] || printf '%s\n' "$manifest" | grep -Eq "$1" || failed "manifest: $2"
}
[ -n "$manifest" ] || failed "no manifest (resource type 24, id 1): Windows would virtualize its files and use old controls"
in_manifest '<requestedExecutionLevel level="asInvoker" uiAccess="false"' \
    "no requestedExecutionLevel asInvoker (without it Windows virtualizes the realm list's folder)"
controls=$(printf '%s\n' "$manifest" | grep -Eo '<assemblyIdentity [^>]*"Microsoft\.Windows\.Common-Controls"[^>]*>' || true)
for attribute in 'name="Microsoft\.Windows\.Common-Controls"' 'version="6\.0\.0\.0"' 'processorArchitecture="\*"' \
    'publicKeyToken="6595b64144ccf1df"'; do
    [ -z "$manifest" ] || printf '%s\n' "$controls" | grep -Eq " $attribute" ||
        failed "manifest: no dependency on Common Controls 6 ($attribute)"
done
for os in "35138b9a-5d96-4fbd-8e2d-a2440225f93a Windows 7" "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 Windows 8" \
    "1f676c76-80e1-4239-95bb-83d0f6d0da78 Windows 8.1" "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a Windows 10 and 11"; do
    in_manifest "<supportedOS Id=\"\\{${os%% *}\\}\"" "no supportedOS entry for ${os#* }"
done
# The fixed-size window relies on Windows scaling it as one picture.
if printf '%s\n' "$manifest" | grep -Eqi '<dpiAware'; then
    failed "manifest: declares dpiAware, which would zoom the news page inside its fixed panel"
fi

if [ "$shipped" -eq 1 ]; then
    for call in SuspendThread GetThreadContext SetThreadContext; do
        if printf '%s\n' "$headers" | grep -Eq "[[:space:]]$call\$"; then
            failed "imports $call (posix thread runtime; build with the win32 thread model)"
        fi
    done
    size=$(stat -c %s "$program")
    [ "$size" -le 1572864 ] || failed "$size bytes, more than 1.5 MB"
fi
[ "$fail" -eq 0 ] && echo "$program: $format, GUI, resources, manifest, imports: $(echo $imports)"
exit $fail
