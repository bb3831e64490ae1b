# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks what a desktop and
# `man` will look for: the programs, the desktop entry, the icons at every
# size and the manual pages.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWITH_WINDOW=0|1 -P check-install.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR PREFIX WITH_WINDOW)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-install: ${var} is not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

set(expected
  share/applications/zubzab.desktop
  share/doc/zubzab/levels.md
  share/doc/zubzab/zubzab.pack
  share/man/man6/zubzab.6
  share/man/man6/zubzab-sim.6
  share/metainfo/org.zubzab.ZubZab.metainfo.xml)
set(icon_sizes 16 32 48 64 128 256)
foreach(size IN LISTS icon_sizes)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/zubzab.png)
endforeach()
if(WITH_WINDOW)
  list(APPEND expected bin/zubzab)
endif()
list(APPEND expected bin/zubzab-sim)

foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    fail("missing: ${file}")
  else()
    file(SIZE ${PREFIX}/${file} bytes)
    if(bytes EQUAL 0)
      fail("empty: ${file}")
    endif()
  endif()
endforeach()

# Each icon is a PNG as large as the folder it is in says: the width and the
# height are the first two fields of the header chunk, at offset 16.
foreach(size IN LISTS icon_sizes)
  set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/zubzab.png)
  if(EXISTS ${icon})
    file(READ ${icon} signature LIMIT 8 HEX)
    file(READ ${icon} dimensions OFFSET 16 LIMIT 8 HEX)
    math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex_size}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    math(EXPR pad "8 - ${length}")
    string(REPEAT "0" ${pad} zeros)
    string(TOLOWER "${zeros}${digits}" field)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      fail("not a PNG: icon ${size}x${size}")
    elseif(NOT dimensions STREQUAL "${field}${field}")
      fail("icon ${size}x${size} has header ${dimensions}, expected ${field}${field}")
    endif()
  endif()
endforeach()

# The desktop entry starts the installed program and names its icon.
set(desktop ${PREFIX}/share/applications/zubzab.desktop)
if(EXISTS ${desktop})
  # Semicolons are commas here, so that no line becomes a list.
  file(READ ${desktop} entry)
  string(REPLACE ";" "," entry "${entry}")
  foreach(line "[Desktop Entry]" "Type=Application" "Name=ZubZab" "Exec=zubzab" "Icon=zubzab"
               "Terminal=false" "Categories=Game,ArcadeGame,")
    string(FIND "\n${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
      fail("zubzab.desktop lacks the line '${line}'")
    endif()
  endforeach()
endif()

# The manual pages are in section 6.
foreach(page zubzab zubzab-sim)
  set(man ${PREFIX}/share/man/man6/${page}.6)
  if(EXISTS ${man})
    file(STRINGS ${man} title REGEX "^\\.TH ")
    string(TOUPPER "${page}" upper)
    if(NOT title MATCHES "^\\.TH ${upper} 6 ")
      fail("${page}.6 has no section 6 title line (found '${title}')")
    endif()
  endif()
endforeach()

# The installed runner runs from the prefix.
if(EXISTS ${PREFIX}/bin/zubzab-sim)
  execute_process(COMMAND ${PREFIX}/bin/zubzab-sim --help
    RESULT_VARIABLE sim_status OUTPUT_VARIABLE sim_out ERROR_VARIABLE sim_err)
  if(NOT sim_status EQUAL 0 OR NOT sim_out MATCHES "usage: zubzab-sim")
    fail("installed zubzab-sim --help: status ${sim_status}, ${sim_err}")
  endif()
endif()

file(REMOVE_RECURSE ${PREFIX})
if(failures)
  message(FATAL_ERROR "The installation into ${PREFIX} is not complete:\n${failures}")
endif()
