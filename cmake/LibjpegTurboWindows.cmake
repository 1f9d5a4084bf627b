# libjpeg-turbo for the Windows cross builds.
#
# Debian ships libjpeg-turbo only for Linux, so the Windows builds compile it
# from Debian's own source package with the same MinGW-w64 toolchain: static,
# with its NASM SIMD code, and only the libjpeg library (no TurboJPEG API, no
# tools), which keeps the build short. The result is the imported target
# JPEG::JPEG, the same name FindJPEG gives on Linux.
#
# The source tree comes from `cmake/fetch-libjpeg-turbo-source.sh <dest>`
# (run by the setup script), which unpacks `apt-get source libjpeg-turbo`.

include_guard(GLOBAL)

set(TOLV_LIBJPEG_TURBO_SOURCE "${PROJECT_SOURCE_DIR}/build/third_party/libjpeg-turbo-src"
    CACHE PATH "Unpacked libjpeg-turbo source tree (Debian's source package)")

if(NOT EXISTS "${TOLV_LIBJPEG_TURBO_SOURCE}/CMakeLists.txt"
   OR NOT EXISTS "${TOLV_LIBJPEG_TURBO_SOURCE}/jpeglib.h")
  message(FATAL_ERROR
    "libjpeg-turbo source not found in ${TOLV_LIBJPEG_TURBO_SOURCE}.\n"
    "Unpack Debian's source package there with\n"
    "  sh ${PROJECT_SOURCE_DIR}/cmake/fetch-libjpeg-turbo-source.sh ${TOLV_LIBJPEG_TURBO_SOURCE}\n"
    "or point TOLV_LIBJPEG_TURBO_SOURCE at an unpacked tree.")
endif()

find_program(TOLV_NASM nasm REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# Built once for each architecture and compiler, beside the source, and
# shared by every Windows build tree of the checkout (the test builds, the
# release builds of each brand): it is the same library for all of them.
# Its C code uses no threads, so it is always compiled with the posix-flavoured
# compiler, whichever flavour the tree itself uses. Trees configured side by
# side take turns at the lock; the first one builds it (about half a minute).
# Building at configure time keeps it out of every tree's own build.
set(_tolv_jpeg_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DTOLV_MINGW_THREADS=posix
  -DCMAKE_BUILD_TYPE=Release
  # libjpeg-turbo defaults to a C:\ prefix on Windows, which CMake on
  # Linux cannot relate paths to; nothing is installed anyway.
  -DCMAKE_INSTALL_PREFIX=/nonexistent
  -DCMAKE_ASM_NASM_COMPILER=${TOLV_NASM}
  -DENABLE_SHARED=OFF
  -DENABLE_STATIC=ON
  -DWITH_SIMD=ON
  -DREQUIRE_SIMD=ON
  -DWITH_TURBOJPEG=OFF
  -DWITH_JAVA=OFF)
# The toolchain's own flags, and:
# - NO_GETENV: the library reads no environment variables (JPEGMEM, a memory
#   limit, and JSIMD_FORCE*, which switch its SIMD code off for testing it);
#   reading JPEGMEM takes sscanf, about 17 KB of each program.
# The toolchain's flags leave unwind tables out of C code (MingwCommon.cmake);
# the launcher's way out of a libjpeg error needs none (TOLV_JPEG_SETJMP in
# platform/common/JpegSetup.h).
set(_tolv_jpeg_c_flags "${CMAKE_C_FLAGS_INIT} -DNO_GETENV")
list(APPEND _tolv_jpeg_args "-DCMAKE_C_FLAGS=${_tolv_jpeg_c_flags}")
file(READ "${TOLV_LIBJPEG_TURBO_SOURCE}/CMakeLists.txt" _tolv_jpeg_source_id)
# The toolchain file's own flags (CMAKE_C_FLAGS_INIT) reach the library too:
# a change there builds it anew.
string(SHA1 _tolv_jpeg_key
       "${_tolv_jpeg_args};${CMAKE_C_FLAGS_INIT};${CMAKE_C_COMPILER_VERSION};${_tolv_jpeg_source_id}")
string(SUBSTRING "${_tolv_jpeg_key}" 0 12 _tolv_jpeg_key)
get_filename_component(_tolv_jpeg_root "${TOLV_LIBJPEG_TURBO_SOURCE}" DIRECTORY)
set(_tolv_jpeg_build "${_tolv_jpeg_root}/libjpeg-turbo-${CMAKE_SYSTEM_PROCESSOR}-${_tolv_jpeg_key}")
set(_tolv_jpeg_library "${_tolv_jpeg_build}/libjpeg.a")

file(LOCK "${_tolv_jpeg_build}.lock" GUARD FILE TIMEOUT 1800)
if(NOT EXISTS "${_tolv_jpeg_build}/done")
  message(STATUS "Building libjpeg-turbo for ${CMAKE_SYSTEM_PROCESSOR} in ${_tolv_jpeg_build}")
  file(REMOVE_RECURSE "${_tolv_jpeg_build}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${TOLV_LIBJPEG_TURBO_SOURCE}" -B "${_tolv_jpeg_build}"
                          -G "${CMAKE_GENERATOR}" ${_tolv_jpeg_args} ${TOLV_COMPILER_LAUNCHER_ARGS}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(rc EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${_tolv_jpeg_build}" --target jpeg-static --parallel 2
                    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not build libjpeg-turbo for ${CMAKE_SYSTEM_PROCESSOR}:\n${log}")
  endif()
  file(TOUCH "${_tolv_jpeg_build}/done")
endif()
file(LOCK "${_tolv_jpeg_build}.lock" RELEASE)

# jconfig.h is generated into the build folder; the other public headers stay
# in the source tree.
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION "${_tolv_jpeg_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_tolv_jpeg_build};${TOLV_LIBJPEG_TURBO_SOURCE}")

# What find_package(JPEG) would have said, for code that asks.
set(JPEG_FOUND TRUE)
set(JPEG_LIBRARIES JPEG::JPEG)
set(JPEG_INCLUDE_DIRS "${_tolv_jpeg_build};${TOLV_LIBJPEG_TURBO_SOURCE}")
