# SPDX-License-Identifier: MIT
# Each folder of the program is a layer with its own CMake target. A layer's
# headers are reachable only through an include folder of its own, which
# holds nothing but a link to the layer's folder: a target sees the headers
# of the layers it links (and theirs), and no others. So an include that goes
# the wrong way, a lower layer reaching up, fails to build.
#
#   zubzab_layer(TARGET FOLDER)    FOLDER relative to the source tree, e.g. hosts/sdl
function(zubzab_layer target folder)
  string(REPLACE "/" "_" name "${folder}")
  set(root "${CMAKE_BINARY_DIR}/layers/${name}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
