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
include(ExternalProject)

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

set(_tolv_jpeg_build "${CMAKE_BINARY_DIR}/third_party/libjpeg-turbo")
set(_tolv_jpeg_library "${_tolv_jpeg_build}/libjpeg.a")

ExternalProject_Add(libjpeg_turbo_windows
  SOURCE_DIR "${TOLV_LIBJPEG_TURBO_SOURCE}"
  BINARY_DIR "${_tolv_jpeg_build}"
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    ${TOLV_COMPILER_LAUNCHER_ARGS}
    # libjpeg-turbo defaults to a C:\ prefix on Windows, which CMake on
    # Linux cannot relate paths to; nothing is installed anyway.
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_ASM_NASM_COMPILER=${TOLV_NASM}
    -DENABLE_SHARED=OFF
    -DENABLE_STATIC=ON
    -DWITH_SIMD=ON
    -DREQUIRE_SIMD=ON
    -DWITH_TURBOJPEG=OFF
    -DWITH_JAVA=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static --parallel 2
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${_tolv_jpeg_library}"
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON
)

# jconfig.h is generated into the build folder; the other public headers stay
# in the source tree. An imported target's include folders must exist when
# the project is configured.
file(MAKE_DIRECTORY "${_tolv_jpeg_build}")
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION "${_tolv_jpeg_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_tolv_jpeg_build};${TOLV_LIBJPEG_TURBO_SOURCE}")
add_dependencies(JPEG::JPEG libjpeg_turbo_windows)

# What find_package(JPEG) would have said, for code that asks.
set(JPEG_FOUND TRUE)
set(JPEG_LIBRARIES JPEG::JPEG)
set(JPEG_INCLUDE_DIRS "${_tolv_jpeg_build};${TOLV_LIBJPEG_TURBO_SOURCE}")
