# Settings shared by the two MinGW-w64 toolchain files; TOLV_MINGW_TRIPLET
# names the target (i686-w64-mingw32 or x86_64-w64-mingw32).
# TOLV_MINGW_THREADS picks the flavour of Debian's MinGW-w64 compilers:
# - posix (the default, for the test builds): its libstdc++ has std::mutex and
#   std::thread through winpthread, linked in statically, which GoogleTest
#   needs. winpthread brings imports of SuspendThread, GetThreadContext and
#   SetThreadContext, a set that virus scanners read as code injection.
# - win32 (the programs handed out, the release presets): no winpthread, so
#   none of those imports; its libstdc++ lacks std::thread and std::mutex,
#   which the program does not use (it has one thread).
set(TOLV_MINGW_THREADS posix CACHE STRING "Thread model of the MinGW-w64 compilers: posix or win32")
if(NOT TOLV_MINGW_THREADS MATCHES "^(posix|win32)$")
  message(FATAL_ERROR "TOLV_MINGW_THREADS is '${TOLV_MINGW_THREADS}'; it must be posix or win32")
endif()
# The checks that try_compile makes read this file again: the same flavour.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOLV_MINGW_THREADS)
set(CMAKE_C_COMPILER ${TOLV_MINGW_TRIPLET}-gcc-${TOLV_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${TOLV_MINGW_TRIPLET}-g++-${TOLV_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${TOLV_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: libgcc, libstdc++ (and winpthread) are linked in, so
# no MinGW DLL has to travel beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# No link time in the PE header, so that the same sources give the same bytes.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--gc-sections")

# Windows XP-era headers hide the calls we use (SetWindowRgn, TrackMouseEvent,
# the virtual-screen metrics); aim at Windows 7 and later.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
# Every function and every piece of data in a section of its own, and the
# linker keeps only those something reaches: the programs get only the parts
# of the libraries they call (libsodium's signature check without signing;
# libjpeg-turbo's decoder without its encoder), which keeps them within
# 1.5 MB with the patch update inside. Link-time optimisation would shrink
# them further, but its objects are compiled again at every link, past the
# compiler cache that makes the release builds of a second brand cheap.
string(APPEND CMAKE_C_FLAGS_INIT " -ffunction-sections -fdata-sections")
string(APPEND CMAKE_CXX_FLAGS_INIT " -ffunction-sections -fdata-sections")
# The linker keeps every function that has unwind tables (the toolchain's
# linker scripts hold .pdata on 64-bit and .eh_frame on 32-bit Windows
# whole, KEEP; seen with binutils 2.40:
# https://sourceware.org/git/?p=binutils-gdb.git;a=blob;f=ld/scripttempl/pep.sc;hb=binutils-2_40
# and pe.sc beside it), which would undo the above for all compiled code.
# Unwind tables are for C++ exceptions and, on 64-bit Windows, for a longjmp
# that unwinds: no exception passes through the C libraries (libsodium,
# libjpeg-turbo: neither calls back into C++), and the jump out of a libjpeg
# error does not unwind (TOLV_JPEG_SETJMP, platform/common/JpegSetup.h), so
# C code is compiled without them.
string(APPEND CMAKE_C_FLAGS_INIT " -fno-asynchronous-unwind-tables -fno-unwind-tables")

# Release programs carry no symbol tables: they would double the file's size.
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
