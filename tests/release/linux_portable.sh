#!/usr/bin/env bash
# The Linux program of the release starts on other distributions than the
# Debian it is built on. It asks for no libjpeg and no C++ runtime (both are
# inside it, their functions kept to itself), for no glibc symbol version
# above Ubuntu 22.04's, and not for WebKitGTK, which it loads later. From the
# unpacked archive it starts where the system is laid out as on Ubuntu or
# Arch: no libjpeg.so.62 (gdk-pixbuf has a libjpeg.so.8 of its own) and no
# libstdc++.so.6; there it answers --version and --help and shows its window
# with the artwork, without the news panel's engine. Its README.txt names
# the glibc it needs.
# Usage: linux_portable.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Ubuntu 22.04's glibc, the oldest of the systems the program is for.
oldest_glibc=2.35

builtin_release
unpacked=$work/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"/{linux,x64}
tar -xzf "$dist/$base-linux-x86_64.tar.gz" -C "$unpacked/linux"
unzip -q "$dist/$base-windows-x64.zip" -d "$unpacked/x64"
program=$unpacked/linux/Launcher

echo "--- what it asks of the system"
needed=$(objdump -p "$program" | sed -n 's/^ *NEEDED *//p')
echo "  NEEDED: $(echo $needed)"
for library in libjpeg libstdc++ libgcc_s libwebkit2gtk libjavascriptcoregtk; do
    check_that "it does not ask for $library" same "$(grep -F "$library" <<<"$needed")" ""
done
# Symbols with a glibc version newer than the oldest glibc, one per line.
newer_glibc_symbols() {
    objdump -T "$program" | sed -n 's/.*(GLIBC_\([0-9.]*\)) *\([^ ]*\)$/\1 \2/p' | sort -Vu |
        while read -r symbol_version symbol; do
            [[ $(printf '%s\n' "$symbol_version" "$oldest_glibc" | sort -V | tail -n 1) == "$oldest_glibc" ]] ||
                echo "$symbol@GLIBC_$symbol_version"
        done
}
check_that "no glibc function newer than $oldest_glibc" same "$(newer_glibc_symbols)" ""
# WebKitGTK and gdk-pixbuf bring the system's libjpeg and libstdc++ into the
# process; they must keep calling those, not the program's copies (on Ubuntu
# a libjpeg of another ABI).
check_that "it offers the system's libraries none of its own functions" \
    same "$(objdump -T "$program" | grep -v '\*UND\*' | grep -E ' (jpeg_|jinit_|jsimd_|_Z|__cxa_|_Unwind_)')" ""
newest=$(objdump -T "$program" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -Vu | tail -n 1)
check_that "README.txt names the glibc it needs, $newest" grep -q "glibc $newest or newer" "$unpacked/linux/README.txt"

# The other system, for one program: the system's libjpeg.so.62 and
# libstdc++.so.6 read as empty files, and gdk-pixbuf is a copy that uses the
# same libjpeg under the name libjpeg.so.8, as Ubuntu's, Arch's and
# openSUSE's do.
other=$work/other-system
rm -rf "$other"
mkdir -p "$other/lib"
: >"$other/empty"
ldconfig=$(command -v ldconfig || echo /sbin/ldconfig)
system_library() {  # system_library SONAME: its x86-64 paths, as the loader finds them
    "$ldconfig" -p | awk -v name="$1" '$1 == name && /x86-64/ { print $NF }' | xargs -r realpath | sort -u
}
mapfile -t hidden < <(system_library libjpeg.so.62; system_library libstdc++.so.6)
echo "  hidden: ${hidden[*]}"
pixbuf=$(system_library libgdk_pixbuf-2.0.so.0 | head -n 1)
jpeg62=$(system_library libjpeg.so.62 | head -n 1)
if [[ -n $jpeg62 ]] && objdump -p "$pixbuf" | grep -q 'NEEDED *libjpeg\.so\.62$'; then
    # The name in place, padded to its length: the library's own name, and
    # gdk-pixbuf's need of it with its symbol version.
    check_that "gdk-pixbuf of the other system is made" python3 - "$pixbuf" "$jpeg62" "$other/lib" <<'PY'
import os, sys
pixbuf, jpeg, folder = sys.argv[1:]
old, new = b"libjpeg.so.62\0", b"libjpeg.so.8\0\0"
for source, name in ((pixbuf, "libgdk_pixbuf-2.0.so.0"), (jpeg, "libjpeg.so.8")):
    data = open(source, "rb").read()
    if data.count(old) != 1:
        sys.exit(f"{source}: libjpeg.so.62 appears {data.count(old)} times")
    open(os.path.join(folder, name), "wb").write(data.replace(old, new))
PY
fi
printf '%s\n' "${hidden[@]}" >"$other/hidden"
# A script, so that what it runs keeps its process id (for the window's).
cat >"$other/run" <<'SH'
#!/usr/bin/env bash
# run COMMAND...: runs COMMAND on the other system, whose folder this is.
other=$(dirname "$0")
mapfile -t hidden <"$other/hidden"
unshare_mount=(unshare --mount)
[[ $EUID -eq 0 ]] || unshare_mount+=(--map-root-user)
exec "${unshare_mount[@]}" sh -c '
    empty=$1; shift
    while [ "$1" != -- ]; do mount --bind "$empty" "$1" || exit 125; shift; done
    shift
    exec "$@"' sh "$other/empty" "${hidden[@]}" -- env LD_LIBRARY_PATH="$other/lib" "$@"
SH
chmod +x "$other/run"
on_other_system() { "$other/run" "$@"; }
check_that "libjpeg.so.62 and libstdc++.so.6 are out of reach there" \
    on_other_system sh -c 'for f; do [ ! -s "$f" ] || exit 1; done' sh "${hidden[@]}"

echo "--- the program on the other system"
version_text=$(on_other_system "$program" --version 2>"$work/version.err")
status=$?
cat "$work/version.err"
check "--version exits with 0" "$status" 0
check "--version names the launcher" "$version_text" "Tolvendrik Launcher $version"
help_text=$(on_other_system "$program" --help 2>"$work/help.err")
status=$?
cat "$work/help.err"
check "--help exits with 0" "$status" 0
check_that "--help lists the options" grep -q -- "--install-desktop-entry" <<<"$help_text"

game=$work/game
rm -rf "$game"
mkdir -p "$game/Data/enGB"
cp "$program" "$game/"
cp "$unpacked/x64/Launcher.exe" "$game/Wow.exe"
e2e_init
e2e_start_x 1280x1024x24
e2e_start_wm
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/config XDG_DATA_HOME=$E2E_TMP/data XDG_CACHE_HOME=$E2E_TMP/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
e2e_spawn "$other/run" env -C "$game" "$game/Launcher"
launcher=$E2E_LAST_PID
wid=$(e2e_wait_window_pid "$launcher" 60)
if check_that "the window is shown" test -n "$wid"; then
    name=$(e2e_poll 20 "the title" sh -c "xdotool getwindowname $wid | grep -F 'Tolvendrik $version.0'")
    check_that "the title reads the game's version" same "$name" "Tolvendrik $version.0"
    # The background is a JPEG: the libjpeg inside the program decodes it.
    e2e_wait 20 "the committed artwork on the screen" committed_artwork_on_screen "$wid"
    check_that "the window shows the committed artwork" committed_artwork_on_screen "$wid"
    cp "$work/window.png" "$work/other-system.png"
    # The news panel's engine needs the hidden libraries: the program goes on without it.
    check "the program runs on without WebKitGTK" "$(e2e_alive "$launcher")" yes
fi
finish
