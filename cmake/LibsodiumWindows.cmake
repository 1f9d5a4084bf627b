# libsodium for the Windows cross builds.
#
# Debian ships libsodium only for Linux, so the Windows builds compile it
# from Debian's own source package with MinGW-w64: static, and minimal (the
# patch list needs only Ed25519 signatures, BLAKE2b and the base64 reader,
# all of which the minimal build keeps). The result is the imported target
# Sodium::Sodium.
#
# Every tree of one architecture (the test tree and the release trees of
# every brand) uses the same library, built once, when the first of them is
# configured, into build/third_party/libsodium-<triplet>; a lock keeps trees
# configured side by side from building it twice at once. It is C code
# compiled with the win32 flavour of the compilers, so that neither
# thread model brings winpthread into the programs.
#
# The source tree comes from `cmake/fetch-libsodium-source.sh <dest>` (run
# by the setup script, and here when it is missing), which unpacks
# `apt-get source libsodium` and makes its configure script.

include_guard(GLOBAL)

set(TOLV_LIBSODIUM_SOURCE "${PROJECT_SOURCE_DIR}/build/third_party/libsodium-src"
    CACHE PATH "Unpacked libsodium source tree (Debian's source package, with its configure script)")

if(NOT EXISTS "${TOLV_LIBSODIUM_SOURCE}/configure")
  execute_process(COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/fetch-libsodium-source.sh" "${TOLV_LIBSODIUM_SOURCE}"
                  RESULT_VARIABLE _tolv_fetch_result)
endif()
if(NOT EXISTS "${TOLV_LIBSODIUM_SOURCE}/configure"
   OR NOT EXISTS "${TOLV_LIBSODIUM_SOURCE}/src/libsodium/include/sodium.h")
  message(FATAL_ERROR
    "libsodium source not found in ${TOLV_LIBSODIUM_SOURCE}.\n"
    "Unpack Debian's source package there (as root) with\n"
    "  sh ${PROJECT_SOURCE_DIR}/cmake/fetch-libsodium-source.sh ${TOLV_LIBSODIUM_SOURCE}\n"
    "or point TOLV_LIBSODIUM_SOURCE at an unpacked tree with its configure script.")
endif()

set(_tolv_sodium_root "${PROJECT_SOURCE_DIR}/build/third_party/libsodium-${TOLV_MINGW_TRIPLET}")
set(_tolv_sodium_prefix "${_tolv_sodium_root}/install")
set(_tolv_sodium_library "${_tolv_sodium_prefix}/lib/libsodium.a")
set(_tolv_sodium_cc "${TOLV_MINGW_TRIPLET}-gcc-win32")
if(CMAKE_C_COMPILER_LAUNCHER)
  set(_tolv_sodium_cc "${CMAKE_C_COMPILER_LAUNCHER} ${_tolv_sodium_cc}")
endif()
# --disable-ssp: the stack protector would need MinGW's libssp-0.dll.
# -Os as the programs are built: the Windows programs must stay small, and
# a signature check stays far below a millisecond.
set(_tolv_sodium_configure
  "${TOLV_LIBSODIUM_SOURCE}/configure" --host=${TOLV_MINGW_TRIPLET} --prefix=${_tolv_sodium_prefix}
  --disable-shared --enable-static --enable-minimal --disable-ssp --disable-dependency-tracking
  "CC=${_tolv_sodium_cc}" "CFLAGS=-Os")
# What the library was built from and how: a change builds it again.
file(STRINGS "${TOLV_LIBSODIUM_SOURCE}/debian/changelog" _tolv_sodium_version LIMIT_COUNT 1)
set(_tolv_sodium_stamp_text "${_tolv_sodium_version}\n${_tolv_sodium_configure}\n")

file(MAKE_DIRECTORY "${_tolv_sodium_root}")
file(LOCK "${_tolv_sodium_root}.lock" GUARD FILE TIMEOUT 1800 RESULT_VARIABLE _tolv_sodium_lock)
if(_tolv_sodium_lock)
  message(FATAL_ERROR "libsodium for ${TOLV_MINGW_TRIPLET}: cannot lock ${_tolv_sodium_root}.lock: ${_tolv_sodium_lock}")
endif()
set(_tolv_sodium_stamp "${_tolv_sodium_root}/built-from.txt")
set(_tolv_sodium_built_text "")
if(EXISTS "${_tolv_sodium_stamp}" AND EXISTS "${_tolv_sodium_library}")
  file(READ "${_tolv_sodium_stamp}" _tolv_sodium_built_text)
endif()
if(NOT _tolv_sodium_built_text STREQUAL _tolv_sodium_stamp_text)
  message(STATUS "Building libsodium for ${TOLV_MINGW_TRIPLET} in ${_tolv_sodium_root} (once per architecture)")
  file(REMOVE_RECURSE "${_tolv_sodium_root}/build" "${_tolv_sodium_prefix}" "${_tolv_sodium_stamp}")
  file(MAKE_DIRECTORY "${_tolv_sodium_root}/build")
  set(_tolv_sodium_log "${_tolv_sodium_root}/build.log")
  execute_process(COMMAND ${_tolv_sodium_configure}
                  WORKING_DIRECTORY "${_tolv_sodium_root}/build"
                  OUTPUT_FILE "${_tolv_sodium_log}" ERROR_FILE "${_tolv_sodium_log}"
                  RESULT_VARIABLE _tolv_sodium_result)
  if(_tolv_sodium_result EQUAL 0)
    execute_process(COMMAND make -j2 install
                    WORKING_DIRECTORY "${_tolv_sodium_root}/build"
                    OUTPUT_FILE "${_tolv_sodium_log}.make" ERROR_FILE "${_tolv_sodium_log}.make"
                    RESULT_VARIABLE _tolv_sodium_result)
  endif()
  if(NOT _tolv_sodium_result EQUAL 0 OR NOT EXISTS "${_tolv_sodium_library}")
    file(LOCK "${_tolv_sodium_root}.lock" RELEASE)
    message(FATAL_ERROR "libsodium for ${TOLV_MINGW_TRIPLET} did not build: see ${_tolv_sodium_log}(.make)")
  endif()
  file(WRITE "${_tolv_sodium_stamp}" "${_tolv_sodium_stamp_text}")
endif()
file(LOCK "${_tolv_sodium_root}.lock" RELEASE)

add_library(Sodium::Sodium STATIC IMPORTED GLOBAL)
set_target_properties(Sodium::Sodium PROPERTIES
  IMPORTED_LOCATION "${_tolv_sodium_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_tolv_sodium_prefix}/include"
  # The library is linked in, not imported from a DLL.
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
  # randombytes' RtlGenRandom, which sodium_init seeds from.
  INTERFACE_LINK_LIBRARIES advapi32)
