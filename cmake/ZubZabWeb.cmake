# SPDX-License-Identifier: MIT
# The web build (configured with emcmake): the game, the web host and the
# page. The window, the tests, the benchmarks and the fuzzers belong to the
# desktop and are left out; the asset compiler runs under node.
foreach(option ZUBZAB_BUILD_WINDOW ZUBZAB_BUILD_TESTS ZUBZAB_BUILD_BENCHMARKS ZUBZAB_SANITIZE ZUBZAB_FUZZ)
  if(${option})
    message(STATUS "${option} is for the desktop build; the web build leaves it off")
  endif()
  set(${option} OFF)
endforeach()

# The program ends by unwinding from Halt to the page's runner, so the web
# build needs C++ exceptions, which emscripten leaves off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# emcc's JavaScript optimiser needs its own modules, which Debian keeps in
# /usr/share/nodejs; a node that is not Debian's does not look there.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# The site: one folder of static files (site/ in the build tree) that any
# static web server can serve. The asset compiler and the page's bridge
# run under node at build time.
set(ZUBZAB_SITE ${CMAKE_BINARY_DIR}/site)
find_program(ZUBZAB_NODE NAMES node nodejs REQUIRED)
