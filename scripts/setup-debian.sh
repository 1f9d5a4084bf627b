#!/usr/bin/env bash
# Installs everything that building, running and testing the launcher needs on
# a fresh Debian 12 machine. As root it installs through apt-get; otherwise it
# prints the command to run and stops.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # Build tools and test libraries
  build-essential cmake ninja-build pkg-config clang dpkg-dev ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  # The Linux program: GTK 3, WebKitGTK 4.1, libjpeg-turbo, the label font
  libgtk-3-dev libwebkit2gtk-4.1-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
  # zlib makes the PNG images the program icon's decoder is tested on
  zlib1g-dev
  # Seeing and driving the window without a display
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick openbox iproute2 python3
  # Composited desktops: a headless Wayland compositor and an X compositing manager
  weston xcompmgr
  # An independent reader of version resources, for comparison
  libimage-exiftool-perl
  # What the tests call besides: the release archives' reader, the desktop
  # entry checker and GIO's command line
  unzip desktop-file-utils libglib2.0-bin
  # Authenticode signing of the Windows programs (scripts/release.sh)
  osslsigncode
  # The server's patches: signatures (libsodium, and minisign for the admin's
  # scripts/publish.sh and the tests) and the patch list's JSON
  libsodium-dev minisign nlohmann-json3-dev
  # The launcher's downloads (libcurl) and SHA-256 (OpenSSL's libcrypto); the
  # patch tests' and benchmark's web server, and a clock to move for them
  libcurl4-openssl-dev libssl-dev nginx faketime
  # The Windows build and its tests
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 nasm wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "== Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libjpeg-turbo for Windows is built from Debian's source package.
if [ -x "$here/cmake/fetch-libjpeg-turbo-source.sh" ]; then
  "$here/cmake/fetch-libjpeg-turbo-source.sh" "$here/build/third_party/libjpeg-turbo-src"
fi
# So is libsodium.
if [ -x "$here/cmake/fetch-libsodium-source.sh" ]; then
  "$here/cmake/fetch-libsodium-source.sh" "$here/build/third_party/libsodium-src"
fi
