# libsodium for the Windows cross builds.
#
# Debian ships libsodium only for Linux, so the Windows builds compile it
# from Debian's own source package with MinGW-w64, static. Of the library
# they compile only what the patch list needs: Ed25519 signature checks
# (with the SHA-512 they hash with), BLAKE2b in its portable code, and the
# base64 reader, with the helpers and the random source those call. The
# rest (ciphers, password hashing, key exchange) would take most of the
# time of a build and a good part of the programs' size. The result is the
# target Sodium::Sodium, an ordinary static library of the tree: it compiles
# with the tree's compiler and flags (and through its ccache), in a few
# seconds, alongside the rest.
#
# Left out with the rest is sodium_init, which only picks faster code for
# those parts and seeds the random source for key making; the code that
# links this library knows it (TOLV_SODIUM_VERIFY_ONLY). core.c, where
# sodium_init lives, also holds sodium_misuse, which the compiled parts call
# on a caller's misuse; libsodium-misuse.c gives it, as core.c does it.
#
# The source tree comes from `cmake/fetch-libsodium-source.sh <dest>` (run
# by the setup script, and here when it is missing), which unpacks
# `apt-get source libsodium`.

include_guard(GLOBAL)

set(TOLV_LIBSODIUM_SOURCE "${PROJECT_SOURCE_DIR}/build/third_party/libsodium-src"
    CACHE PATH "Unpacked libsodium source tree (Debian's source package)")

set(_tolv_sodium_src "${TOLV_LIBSODIUM_SOURCE}/src/libsodium")
if(NOT EXISTS "${_tolv_sodium_src}/include/sodium.h")
  execute_process(COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/fetch-libsodium-source.sh" "${TOLV_LIBSODIUM_SOURCE}"
                  RESULT_VARIABLE _tolv_fetch_result)
endif()
if(NOT EXISTS "${_tolv_sodium_src}/include/sodium.h"
   OR NOT EXISTS "${_tolv_sodium_src}/include/sodium/version.h.in")
  message(FATAL_ERROR
    "libsodium source not found in ${TOLV_LIBSODIUM_SOURCE}.\n"
    "Unpack Debian's source package there (as root) with\n"
    "  sh ${PROJECT_SOURCE_DIR}/cmake/fetch-libsodium-source.sh ${TOLV_LIBSODIUM_SOURCE}\n"
    "or point TOLV_LIBSODIUM_SOURCE at an unpacked tree.")
endif()

# version.h, which the configure script would write: the version from the
# source's own configure.ac, and the minimal build's mark (the left-out
# parts are those the minimal build leaves out, and more).
file(STRINGS "${TOLV_LIBSODIUM_SOURCE}/configure.ac" _tolv_sodium_init REGEX "^AC_INIT" LIMIT_COUNT 1)
string(REGEX MATCH "\\[([0-9]+\\.[0-9]+\\.[0-9]+)\\]" _tolv_sodium_match "${_tolv_sodium_init}")
set(VERSION "${CMAKE_MATCH_1}")
file(STRINGS "${TOLV_LIBSODIUM_SOURCE}/configure.ac" _tolv_sodium_major REGEX "^SODIUM_LIBRARY_VERSION_MAJOR=")
file(STRINGS "${TOLV_LIBSODIUM_SOURCE}/configure.ac" _tolv_sodium_minor REGEX "^SODIUM_LIBRARY_VERSION_MINOR=")
string(REGEX REPLACE ".*=" "" SODIUM_LIBRARY_VERSION_MAJOR "${_tolv_sodium_major}")
string(REGEX REPLACE ".*=" "" SODIUM_LIBRARY_VERSION_MINOR "${_tolv_sodium_minor}")
if(NOT VERSION OR NOT SODIUM_LIBRARY_VERSION_MAJOR MATCHES "^[0-9]+$" OR NOT SODIUM_LIBRARY_VERSION_MINOR MATCHES "^[0-9]+$")
  message(FATAL_ERROR "libsodium: cannot read its version from ${TOLV_LIBSODIUM_SOURCE}/configure.ac")
endif()
set(SODIUM_LIBRARY_MINIMAL_DEF "#define SODIUM_LIBRARY_MINIMAL 1")
set(_tolv_sodium_include "${CMAKE_BINARY_DIR}/third_party/libsodium/include")
# It sits apart from its neighbours, so it names export.h by its folder.
file(READ "${_tolv_sodium_src}/include/sodium/version.h.in" _tolv_sodium_version_h)
string(REPLACE "#include \"export.h\"" "#include <sodium/export.h>" _tolv_sodium_version_h "${_tolv_sodium_version_h}")
file(CONFIGURE OUTPUT "${_tolv_sodium_include}/sodium/version.h" CONTENT "${_tolv_sodium_version_h}" @ONLY)

add_library(tolv_sodium STATIC EXCLUDE_FROM_ALL
  "${PROJECT_SOURCE_DIR}/cmake/libsodium-misuse.c"
  # Ed25519 signature checks, and the SHA-512 they hash with.
  "${_tolv_sodium_src}/crypto_sign/ed25519/ref10/open.c"
  "${_tolv_sodium_src}/crypto_sign/ed25519/ref10/sign.c"
  "${_tolv_sodium_src}/crypto_core/ed25519/ref10/ed25519_ref10.c"
  "${_tolv_sodium_src}/crypto_hash/sha512/cp/hash_sha512_cp.c"
  "${_tolv_sodium_src}/crypto_verify/sodium/verify.c"
  # BLAKE2b (minisign's hashed signatures), its portable code only.
  "${_tolv_sodium_src}/crypto_generichash/crypto_generichash.c"
  "${_tolv_sodium_src}/crypto_generichash/blake2b/generichash_blake2.c"
  "${_tolv_sodium_src}/crypto_generichash/blake2b/ref/generichash_blake2b.c"
  "${_tolv_sodium_src}/crypto_generichash/blake2b/ref/blake2b-ref.c"
  "${_tolv_sodium_src}/crypto_generichash/blake2b/ref/blake2b-compress-ref.c"
  # base64, and the helpers (zeroing, comparing, guarded memory) all of the
  # above call; the guarded memory takes its canary from the random source.
  "${_tolv_sodium_src}/sodium/codecs.c"
  "${_tolv_sodium_src}/sodium/utils.c"
  "${_tolv_sodium_src}/randombytes/randombytes.c"
  "${_tolv_sodium_src}/randombytes/sysrandom/randombytes_sysrandom.c"
  "${_tolv_sodium_src}/crypto_stream/chacha20/stream_chacha20.c"
  "${_tolv_sodium_src}/crypto_stream/chacha20/ref/chacha20_ref.c")
target_include_directories(tolv_sodium SYSTEM
  PUBLIC "${_tolv_sodium_include}" "${_tolv_sodium_src}/include"
  PRIVATE "${_tolv_sodium_include}/sodium" "${_tolv_sodium_src}/include/sodium")
target_compile_definitions(tolv_sodium
  # The library is linked in, not imported from a DLL.
  PUBLIC SODIUM_STATIC TOLV_SODIUM_VERIFY_ONLY
  # What its configure script finds on every x86 Windows target.
  PRIVATE NATIVE_LITTLE_ENDIAN=1)
# Its own code, not ours: its warnings are not ours to mend. Never a unity
# build: its files share static names.
target_compile_options(tolv_sodium PRIVATE -w)
set_target_properties(tolv_sodium PROPERTIES UNITY_BUILD OFF C_STANDARD 99)
# The random source's RtlGenRandom.
target_link_libraries(tolv_sodium PUBLIC advapi32)
add_library(Sodium::Sodium ALIAS tolv_sodium)
