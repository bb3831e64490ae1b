# SPDX-License-Identifier: MIT
# Cross-compiles ZubZab for 64-bit Windows with Debian's mingw-w64, the
# compilers with POSIX threads (std::thread needs them). The programs are
# linked statically and need only SDL2.dll beside them.
#
#   cmake --preset windows      (CMakePresets.json)
#
# ZUBZAB_WINDOWS_SDL2 is the folder SDL2 for Windows is installed in,
# made by scripts/windows-sdl2.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZUBZAB_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZUBZAB_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUBZAB_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUBZAB_MINGW}-windres)

set(ZUBZAB_WINDOWS_SDL2 "" CACHE PATH "SDL2 for Windows, as installed by scripts/windows-sdl2")
set(CMAKE_FIND_ROOT_PATH /usr/${ZUBZAB_MINGW} ${ZUBZAB_WINDOWS_SDL2})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the programs' PE headers: one commit, one program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
