# Settings shared by the two MinGW-w64 toolchain files; TOLV_MINGW_TRIPLET
# names the target (i686-w64-mingw32 or x86_64-w64-mingw32).
# The "posix" flavour of Debian's MinGW-w64 compilers: its libstdc++ has
# std::mutex and std::thread (through winpthread, linked in statically), which
# GoogleTest needs; the "win32" flavour lacks them.
set(CMAKE_C_COMPILER ${TOLV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLV_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: libgcc, libstdc++ and winpthread are linked in, so
# no MinGW DLL has to travel beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# No link time in the PE header, so that the same sources give the same bytes.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")

# Windows XP-era headers hide the calls we use (SetWindowRgn, TrackMouseEvent,
# the virtual-screen metrics); aim at Windows 7 and later.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")

# Release programs carry no symbol tables: they would double the file's size.
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
