# SPDX-License-Identifier: MIT
# The Windows build (cmake --preset windows): SDL2 for Windows, built once
# from Debian's source; the asset compiler built for the build machine, since
# it runs during the build; the programs and tests run under wine, in a wine
# prefix of the build's own.
if(NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "The Windows build is cross-compiled: cmake --preset windows")
endif()
foreach(option ZUBZAB_BUILD_BENCHMARKS ZUBZAB_SANITIZE ZUBZAB_FUZZ)
  if(${option})
    message(STATUS "${option} is for the Linux build; the Windows build leaves it off")
  endif()
  set(${option} OFF)
endforeach()

# The script is asked at every configuration (it answers at once once built),
# so that a build folder follows the cache when the way SDL2 is built changes.
set(windows_sdl2 ${ZUBZAB_WINDOWS_SDL2})
if(NOT windows_sdl2)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows-sdl2
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "SDL2 for Windows could not be built (scripts/windows-sdl2)")
  endif()
  # The script prints one folder; anything else there is a fault of its own.
  if(NOT IS_DIRECTORY "${prefix}" OR NOT EXISTS "${prefix}/bin/SDL2.dll")
    message(FATAL_ERROR "scripts/windows-sdl2 printed \"${prefix}\", which is not a folder holding "
      "bin/SDL2.dll; it must print the folder SDL2 for Windows is installed in, and nothing else")
  endif()
  set(windows_sdl2 ${prefix})
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${windows_sdl2})
set(ZUBZAB_SDL2_DLL ${windows_sdl2}/bin/SDL2.dll)
# Beside the programs, where Windows looks for it first, and its licence
# with it for the release.
file(COPY ${ZUBZAB_SDL2_DLL} ${windows_sdl2}/LICENSE-SDL2.txt DESTINATION ${PROJECT_BINARY_DIR})

# zlib for the PNG writer (zubzab-sim's shots), from Debian's mingw-w64
# build of it, linked in: its package has no zlib1.dll to ship.
set(ZLIB_USE_STATIC_LIBS ON)

# Windows' headers without their min and max macros, and the rarely used parts.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
# The same programs from any builder's folder: the sources' and the build's
# paths (in assert messages, for one) as relative names. The later map wins
# where both match, as for a build folder inside the sources.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=zubzab -ffile-prefix-map=${PROJECT_BINARY_DIR}=zubzab-build)
# GCC 12 warns falsely of overlapping copies in std::string's operator+
# when it optimises; only the Release build (this one) meets it.
add_compile_options(-Wno-restrict)

# GoogleTest for Windows, from Debian's source of it; its targets are those
# that find_package(GTest) gives the tests.
if(ZUBZAB_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(GTest_DIR ${PROJECT_BINARY_DIR}/googletest-config)
  file(WRITE ${GTest_DIR}/GTestConfig.cmake "# The targets are made in this build (cmake/ZubZabWindows.cmake).\n")
endif()

include(ExternalProject)
set(ZUBZAB_HOST_TOOLS ${PROJECT_BINARY_DIR}/host-tools)
ExternalProject_Add(zubzab_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZUBZAB_HOST_TOOLS}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZUBZAB_BUILD_WINDOW=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target assetc make-icon
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ZUBZAB_HOST_TOOLS}/assetc ${ZUBZAB_HOST_TOOLS}/make-icon)
set(ZUBZAB_ASSETC_FOR_BUILD ${ZUBZAB_HOST_TOOLS}/assetc)
set(ZUBZAB_ASSETC_FOR_BUILD_TARGET zubzab_host_tools)

# The game's icon for Windows: the desktop icon at the sizes Windows shows,
# in one .ico file (ImageMagick's convert puts them together).
find_program(ZUBZAB_CONVERT convert)
if(ZUBZAB_CONVERT)
  set(ZUBZAB_WINDOWS_ICON ${PROJECT_BINARY_DIR}/windows-icon/zubzab.ico)
  set(pngs "")
  set(commands "")
  foreach(size 16 24 32 48 64 256)
    set(png ${PROJECT_BINARY_DIR}/windows-icon/${size}.png)
    list(APPEND pngs ${png})
    list(APPEND commands COMMAND ${ZUBZAB_HOST_TOOLS}/make-icon ${size} ${png})
  endforeach()
  add_custom_command(OUTPUT ${ZUBZAB_WINDOWS_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows-icon
    ${commands}
    COMMAND ${ZUBZAB_CONVERT} ${pngs} ${ZUBZAB_WINDOWS_ICON}
    DEPENDS zubzab_host_tools
    COMMENT "Drawing the Windows icon")
  add_custom_target(zubzab_windows_icon DEPENDS ${ZUBZAB_WINDOWS_ICON})
else()
  message(WARNING "No ImageMagick convert: zubzab.exe gets no icon (scripts/install-deps --windows)")
endif()

# wine with a prefix of its own, made on first use, for ctest and for the
# tests' discovery at build time.
set(ZUBZAB_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
