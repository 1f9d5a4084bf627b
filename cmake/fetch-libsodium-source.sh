#!/bin/sh
# Unpacks Debian's libsodium source package into <dest> for the Windows cross
# builds, which compile the part of it they need with MinGW-w64 (the Debian
# binary packages are Linux-only; see cmake/LibsodiumWindows.cmake).
# Idempotent: does nothing when <dest> already holds the tree. Needs root for
# the deb-src entry and apt-get.
set -eu

dest=${1:?usage: fetch-libsodium-source.sh <dest>}

if [ -f "$dest/configure.ac" ] && [ -f "$dest/src/libsodium/include/sodium.h" ]; then
    exit 0
fi

# apt-get source needs a deb-src entry; Debian's images ship only deb lines.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
   ! grep -qs '^deb-src' /etc/apt/sources.list; then
    cat > /etc/apt/sources.list.d/debian-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update -qq
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-source (from dpkg-dev) unpacks the package and applies Debian's patches.
command -v dpkg-source >/dev/null || apt-get install -y -qq dpkg-dev >/dev/null
(cd "$work" && apt-get source -qq libsodium >/dev/null)

tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsodium-*' | head -n 1)
if [ -z "$tree" ] || [ ! -f "$tree/configure.ac" ]; then
    echo "apt-get source libsodium gave no source tree" >&2
    exit 1
fi
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$tree" "$dest"
