#!/bin/sh
# Builds the launcher for one server and writes what its admin hands out:
#
#   scripts/release.sh [BRAND_FILE]
#
# BRAND_FILE is an INI file with a [Brand] section (Name, Host, and
# optionally LauncherURL, OptionsURL, RealmURL, SupportURL, Version); without
# it the built-in Tolvendrik brand is used. Writes to dist/ (or $TOLV_DIST_DIR):
#
#   <name>-launcher-<version>-windows-x86.zip
#   <name>-launcher-<version>-windows-x64.zip
#   <name>-launcher-<version>-linux-x86_64.tar.gz
#   SHA256SUMS                     (of every archive in dist/)
#
# Everything is made outside dist/ and put there as the last step, so a run
# that fails leaves dist/ exactly as it was. The archives' name part comes
# from the build (the brand tool's file-name rule), never from here.
#
# Builds with the release presets in build/release/<brand>/<preset>, one tree
# per brand file, so the everyday build trees are left alone. The archives
# are reproducible: the same brand file and commit give the same bytes
# (times from the last commit, SOURCE_DATE_EPOCH; fixed order, owners and
# modes; no time stamp in the Windows programs).
#
# Environment: TOLV_DIST_DIR (default dist), TOLV_RELEASE_BUILD_DIR (default
# build/release), TOLV_LIBJPEG_TURBO_SOURCE (libjpeg-turbo's unpacked source
# for the Windows builds), JOBS (default 2).
#
# Signing: with TOLV_SIGN_CERT and TOLV_SIGN_KEY (a code-signing certificate,
# with its chain, and its unencrypted private key, both PEM files) the
# Windows programs are signed with Authenticode (SHA-256, osslsigncode)
# before they are packed; TOLV_SIGN_TIMESTAMP may name an RFC 3161
# time-stamping server, which keeps the signature valid after the
# certificate expires. A signature holds its signing time, so signed
# archives differ from run to run; without a certificate they stay
# reproducible, and the Windows README.txt tells players how to get past
# SmartScreen's warning.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dist=${TOLV_DIST_DIR:-$root/dist}
builds=${TOLV_RELEASE_BUILD_DIR:-$root/build/release}
jobs=${JOBS:-2}
say() { echo "== $*" >&2; }
fail() { echo "release: $*" >&2; exit 1; }

brand_file=
tree=builtin
if [ $# -gt 1 ]; then
    fail "usage: scripts/release.sh [BRAND_FILE]"
elif [ $# -eq 1 ]; then
    [ -f "$1" ] && [ -r "$1" ] || fail "$1: no such brand file (or it cannot be read)"
    brand_file=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    # One build tree per brand file, named after the file.
    tree=brand-$(basename "$1" | sed 's/\.[^.]*$//' | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9]\{1,\}/-/g')
fi

# Times in the archives: the last commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH
# A cache of compiled objects makes the second and later brands quick (and
# the first one too, after the test builds: the trees of one checkout share
# it, see cmake/ccache-in-tree.sh).
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
sign_cert=${TOLV_SIGN_CERT:-}
sign_key=${TOLV_SIGN_KEY:-}
if [ -n "$sign_cert$sign_key" ]; then
    [ -n "$sign_cert" ] && [ -n "$sign_key" ] || fail "signing needs both TOLV_SIGN_CERT and TOLV_SIGN_KEY"
    for f in "$sign_cert" "$sign_key"; do
        [ -f "$f" ] && [ -r "$f" ] || fail "$f: no such certificate or key file (or it cannot be read)"
    done
    command -v osslsigncode >/dev/null || fail "signing needs osslsigncode (apt-get install osslsigncode)"
fi
jpeg_source=${TOLV_LIBJPEG_TURBO_SOURCE:-$root/build/third_party/libjpeg-turbo-src}
if [ ! -f "$jpeg_source/jpeglib.h" ]; then
    sh "$root/cmake/fetch-libjpeg-turbo-source.sh" "$jpeg_source"
fi

work=$builds/$tree
mkdir -p "$work"
cd "$root"
presets="linux-release win32-release win64-release"
# The trees are configured one after the other (they share the build
# machine's tools in $builds/host-tools, which configuring builds), then
# built side by side: a brand changes a handful of files in each, and one
# tree's compiling fills the time another spends linking.
for preset in $presets; do
    say "configure $preset ($tree)"
    # A bad brand file stops here, with its file, line and key.
    # Typed: an untyped path is split at each ";" and made absolute piecewise.
    if ! cmake --preset "$preset" -B "$work/$preset" -DTOLV_BRAND_FILE:FILEPATH="$brand_file" \
        -DTOLV_LIBJPEG_TURBO_SOURCE="$jpeg_source" -DTOLV_HOST_TOOLS_DIR="$builds/host-tools" >"$work/$preset.configure.log" 2>&1; then
        if grep -q 'Bad brand file' "$work/$preset.configure.log"; then
            grep -F -- "$brand_file" "$work/$preset.configure.log" | grep -v '^CMake\|TOLV_BRAND_FILE' >&2 || true
        else
            tail -n 30 "$work/$preset.configure.log" >&2
        fi
        fail "configuring $preset failed; nothing was written to $dist"
    fi
done
say "build $presets"
running=
for preset in $presets; do
    cmake --build "$work/$preset" --target Launcher -j "$jobs" >"$work/$preset.build.log" 2>&1 &
    running="$running $preset:$!"
done
failed=
for build in $running; do
    wait "${build#*:}" || failed="$failed ${build%%:*}"
done
for preset in $failed; do
    tail -n 40 "$work/$preset.build.log" >&2
    fail "building $preset failed; nothing was written to $dist"
done

# The brand as the build saw it: brand_name (the archives' name part) and
# brand_version.
. "$work/linux-release/brand/release.env"
display_name=$(cat "$work/linux-release/brand/name.txt")
base=$brand_name-launcher-$brand_version
ini=$work/linux-release/brand/Launcher.ini

# Everything is put together outside dist/ and moved in at the end.
stage=$work/stage
rm -rf "$stage"
mkdir -p "$stage/out"
umask 022

crlf() { sed 's/$/\r/'; }

windows_readme() {
    cat <<TEXT | crlf
$display_name Launcher $brand_version
$(echo "$display_name Launcher $brand_version" | sed 's/./=/g')

Put Launcher.exe and Launcher.ini into your World of Warcraft folder, beside
Wow.exe and the Data folder, and start the game with Launcher.exe from now on.

The launcher shows the news of $display_name, sets the game's realm list to
the server, and starts the game when you press Play. Options, Realm and
Support open the server's pages in your web browser.

Launcher.ini holds the server's addresses; you do not need to change it.
TEXT
    [ -n "$sign_cert" ] || cat <<TEXT | crlf

The launcher is not signed, so Windows may warn "Windows protected your PC"
the first time you start it. Click "More info", then "Run anyway".
TEXT
}

# Signs a Windows program in place (Authenticode, SHA-256).
sign_windows_program() {  # sign_windows_program EXE
    osslsigncode sign -certs "$sign_cert" -key "$sign_key" -h sha256 -n "$display_name Launcher" \
        ${TOLV_SIGN_TIMESTAMP:+-ts "$TOLV_SIGN_TIMESTAMP"} -in "$1" -out "$1.signed" >"$work/sign.log" 2>&1 ||
        { cat "$work/sign.log" >&2; fail "signing $1 failed; nothing was written to $dist"; }
    mv -f "$1.signed" "$1"
}

linux_readme() {
    cat <<TEXT
$display_name Launcher $brand_version for Linux
$(echo "$display_name Launcher $brand_version for Linux" | sed 's/./=/g')

Put Launcher and Launcher.ini into your World of Warcraft folder, beside
Wow.exe and the Data folder, and start Launcher from there. It shows the news
of $display_name, sets the game's realm list to the server, and starts the
game when you press Play.

It runs on x86-64 Linux with glibc $glibc or newer and GTK 3: Ubuntu 22.04
or later, Debian 12 or later, Fedora, Arch, openSUSE Tumbleweed. The
libraries it loads at start, all part of those systems:
$(echo "$needed" | fold -s -w 74 | sed 's/ *$//; s/^/  /')
libjpeg-turbo, libsodium and the C++ runtime are inside the program.

The news panel needs WebKitGTK 4.1 (the launcher loads it once its window is
open; without it the panel stays empty), and Play needs a Wine that runs
32-bit programs. One command installs both:

  Debian, Ubuntu:  sudo dpkg --add-architecture i386 && sudo apt update &&
                   sudo apt install libwebkit2gtk-4.1-0 wine wine32
  Fedora:          sudo dnf install webkit2gtk4.1 wine
  Arch:            sudo pacman -S webkit2gtk-4.1 wine
                   (if pacman finds no wine, enable [multilib] in /etc/pacman.conf)
  openSUSE:        sudo zypper install libwebkit2gtk-4_1-0 wine

Launcher.ini holds the server's addresses; you do not need to change it. Its
[Linux] section (an example is there, commented out) chooses another Wine,
a Wine prefix, or a wrapper such as gamemoderun.

To add the launcher with its icon to your desktop's application menu, run
once from the game folder:

  ./Launcher --install-desktop-entry

and ./Launcher --remove-desktop-entry to take it out again.
TEXT
}

# Deterministic zip: files in the order given, the commit's time, fixed modes.
make_zip() {  # make_zip <zip> <folder> <file>...
    python3 - "$@" <<'PY'
import os, sys, time, zipfile
out, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
with zipfile.ZipFile(out, "w") as z:
    for name in names:
        info = zipfile.ZipInfo(name, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        mode = 0o755 if name.endswith(".exe") else 0o644
        info.external_attr = (0o100000 | mode) << 16
        with open(os.path.join(folder, name), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
PY
}

for arch in x86 x64; do
    preset=win32-release
    [ $arch = x64 ] && preset=win64-release
    dir=$stage/windows-$arch
    mkdir -p "$dir"
    cp -- "$work/$preset/app/Launcher.exe" "$dir/Launcher.exe"
    [ -z "$sign_cert" ] || sign_windows_program "$dir/Launcher.exe"
    cp -- "$ini" "$dir/Launcher.ini"
    windows_readme >"$dir/README.txt"
    make_zip "$stage/out/$base-windows-$arch.zip" "$dir" Launcher.exe Launcher.ini README.txt
done

dir=$stage/linux/files
mkdir -p "$dir"
strip --strip-all -o "$dir/Launcher" -- "$work/linux-release/app/Launcher"
chmod 0755 -- "$dir/Launcher"
# Linux reads the settings with Unix line ends just the same; the [Linux]
# section that chooses Wine is there as a commented example.
{
    tr -d '\r' <"$ini"
    cat <<'INI'

; How the game starts on Linux; every key is optional.
;[Linux]
; The Wine command: a name looked up on PATH, or a path (relative to this
; folder, ~/ is the home folder). Default: $WINE, else wine.
;Wine=wine
; The Wine prefix folder. Default: the inherited WINEPREFIX, else Wine's own.
;WinePrefix=~/.wine
; Commands put before Wine, and extra arguments for Wow.exe: split on blanks,
; double quotes group.
;Wrapper=gamemoderun
;Arguments=
INI
} >"$dir/Launcher.ini"
# The oldest glibc it runs on: the newest symbol version it asks for.
glibc=$(objdump -T "$dir/Launcher" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -Vu | tail -n 1)
needed=$(objdump -p "$dir/Launcher" | sed -n 's/^ *NEEDED *//p' | tr '\n' ' ' | sed 's/ $//; s/ /, /g')
linux_readme >"$dir/README.txt"
chmod 0644 -- "$dir/Launcher.ini" "$dir/README.txt"
touch -d "@$SOURCE_DATE_EPOCH" -- "$dir"/*
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
    -C "$dir" -cf - -- Launcher Launcher.ini README.txt | gzip -n -9 >"$stage/out/$base-linux-x86_64.tar.gz"

# SHA256SUMS, made beside the archives: the new ones, and those already in
# dist/ that they do not replace (whatever their names, also from a run
# that once failed there).
: >"$stage/sums"
for f in "$stage"/out/* "$dist"/*.zip "$dist"/*.tar.gz; do
    [ -f "$f" ] || continue
    name=$(basename -- "$f")
    [ "$f" = "$stage/out/$name" ] || [ ! -e "$stage/out/$name" ] || continue
    sum=$(sha256sum <"$f") || fail "cannot read $f; nothing was written to $dist"
    printf '%s  %s\n' "${sum%% *}" "$name" >>"$stage/sums"
done
LC_ALL=C sort -k 2 "$stage/sums" >"$stage/SHA256SUMS"

# Into dist/, the last step: each file is first copied in under a hidden
# name, and only when all are there are they renamed, the sums last. A
# failure before the renames takes the copies away again.
publish() {
    local f
    dist_made=
    [ -d "$dist" ] || dist_made=yes
    mkdir -p -- "$dist"
    trap 'rm -f -- "$dist"/.release-*.partial; [ -z "$dist_made" ] || rmdir -- "$dist"' EXIT
    for f in "$stage"/out/* "$stage/SHA256SUMS"; do
        cp -- "$f" "$dist/.release-$(basename -- "$f").partial"
    done
    for f in "$stage"/out/* "$stage/SHA256SUMS"; do
        mv -f -- "$dist/.release-$(basename -- "$f").partial" "$dist/$(basename -- "$f")"
    done
    trap - EXIT
}
publish
rm -rf -- "$stage"
say "done: $dist"
for f in "$base-windows-x86.zip" "$base-windows-x64.zip" "$base-linux-x86_64.tar.gz" SHA256SUMS; do
    echo "$dist/$f"
done
