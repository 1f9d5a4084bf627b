# The Linux program to hand out: one file that starts on every current
# distribution, not only on the Debian it was built on.
#
# Two libraries are the trouble. A program linked against Debian's
# libjpeg-turbo asks for libjpeg.so.62 with the symbol version
# LIBJPEGTURBO_6.2, which only Debian gives it: Ubuntu, Arch (and SteamOS)
# and openSUSE ship libjpeg.so.8, Fedora a libjpeg.so.62 without Debian's
# symbol version, so it stops with "cannot open shared object file" (exit
# 127) or a missing version. The C++
# runtime of the compiler that built it asks for a libstdc++.so.6 at least as
# new as its own (GLIBCXX_3.4.29 for GCC 12). So the program carries both
# inside: Debian's libjpeg.a (libjpeg62-turbo-dev, with its SIMD code) and
# the compiler's libstdc++ and libgcc (and libsodium, for the patch
# signatures, launcher/patches). What is left at start are GTK 3 with
# the libraries it brings, OpenSSL 3's libcrypto (the patch hashes), and
# glibc; libcurl is loaded when a patch update starts
# (platform/linux/CurlPatchFetcher.cpp), WebKitGTK once the window is
# open (platform/linux/WebKitLibrary.h).
#
# The symbols of the libraries carried inside stay private to the program
# (--exclude-libs): WebKitGTK and gdk-pixbuf load the system's own libjpeg
# and libstdc++ into the same process, and must keep calling those, whose
# structures and ABI (libjpeg 8 on Ubuntu) differ from ours.
#
# TOLV_PORTABLE_LINUX is on by default, for the release presets and builds
# without a preset; the test presets link both as shared libraries.

include_guard(GLOBAL)

option(TOLV_PORTABLE_LINUX
  "Link libjpeg-turbo, libstdc++ and libgcc into the Linux program, so that it starts on other distributions" ON)

if(NOT TOLV_PORTABLE_LINUX)
  return()
endif()

find_library(TOLV_JPEG_STATIC_LIBRARY NAMES libjpeg.a)
find_path(TOLV_JPEG_INCLUDE_DIR jpeglib.h)
if(NOT TOLV_JPEG_STATIC_LIBRARY OR NOT TOLV_JPEG_INCLUDE_DIR)
  message(FATAL_ERROR
    "TOLV_PORTABLE_LINUX needs libjpeg-turbo's static library (libjpeg.a) and jpeglib.h.\n"
    "On Debian: sudo apt-get install libjpeg62-turbo-dev\n"
    "or configure with -DTOLV_PORTABLE_LINUX=OFF for a program that uses the system's libjpeg.")
endif()

# The name FindJPEG gives, so the form library links it without knowing how.
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION "${TOLV_JPEG_STATIC_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${TOLV_JPEG_INCLUDE_DIR}")
set(JPEG_FOUND TRUE)
set(JPEG_LIBRARIES JPEG::JPEG)
set(JPEG_INCLUDE_DIRS "${TOLV_JPEG_INCLUDE_DIR}")

# tolv_portable_program(TARGET): the C++ runtime inside, and no symbol of a
# library linked in from an archive offered to the libraries loaded later.
# The program asks for no glibc symbol version above GLIBC_2.35 (Ubuntu
# 22.04); app/linux/Arc4random.c keeps the C++ runtime's one call of a 2.36
# function inside.
function(tolv_portable_program target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/linux/Arc4random.c)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--exclude-libs,ALL)
endfunction()
