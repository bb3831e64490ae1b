# SPDX-License-Identifier: MIT
# The test suites of the Windows build, run under wine by ctest: every
# *_test.cpp of tests/ and tests/sdl/ and tests/web/ but those that need a
# POSIX system (a shell to start the programs with redirections, FIFOs,
# file modes, links, signals). The end-to-end tests of Windows, which drive
# the programs from Linux, are in this folder and run from scripts/test.
set(posix_only
  assets_compiler_test.cpp   # runs assetc through the shell
  cli_test.cpp               # modes, links, FIFOs, /dev/full
  fuzz_regressions_test.cpp  # the fuzz targets, built with the Linux tools
  headless_sound_test.cpp    # getpid() for its scratch files
  key_file_test.cpp          # FIFOs and /dev files
  levels_test.cpp            # runs zubzab-sim through the shell
  obstacles_test.cpp         # runs zubzab-sim through the shell
  pinned_pictures_test.cpp   # runs zubzab-sim through the shell
  sim_check_levels_test.cpp  # runs zubzab-sim through the shell
  sim_cli_test.cpp
  sim_levels_test.cpp        # runs zubzab-sim through the shell
  sim_outputs_test.cpp
  window_cli_test.cpp
  window_options_test.cpp)
# The desktop icons, drawn by the Linux build's tools, which this build leaves out.
set(linux_build_only shipped_pngs_test.cpp)
file(GLOB suite RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
list(REMOVE_ITEM suite ${posix_only} ${linux_build_only})

add_executable(zubzab_tests ${suite})
target_include_directories(zubzab_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zubzab_tests PRIVATE zubzab_headless zubzab_png zubzab_asset_compiler GTest::gtest
  GTest::gtest_main ZLIB::ZLIB)
target_compile_definitions(zubzab_tests PRIVATE ZUBZAB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(zubzab_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)

if(TARGET zubzab_sdl)
  file(GLOB window_suite CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/*_test.cpp)
  add_executable(zubzab_window_tests ${window_suite})
  target_include_directories(zubzab_window_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(zubzab_window_tests PRIVATE zubzab_sdl zubzab_headless GTest::gtest GTest::gtest_main)
  gtest_discover_tests(zubzab_window_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
endif()

# The Windows forms of the files and streams at the user's edge, and the
# programs there, run beside the tests with a console's Ctrl+C pressed in
# them by press-ctrl-c.
add_executable(press-ctrl-c ${CMAKE_CURRENT_LIST_DIR}/press_ctrl_c.cpp)
target_link_options(press-ctrl-c PRIVATE -municode)
add_executable(zubzab_windows_cli_tests ${CMAKE_CURRENT_LIST_DIR}/output_file_windows_test.cpp)
target_link_libraries(zubzab_windows_cli_tests PRIVATE zubzab_cli GTest::gtest GTest::gtest_main)
add_dependencies(zubzab_windows_cli_tests press-ctrl-c zubzab-sim)
if(TARGET zubzab)
  add_dependencies(zubzab_windows_cli_tests zubzab)
endif()
gtest_discover_tests(zubzab_windows_cli_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)

file(GLOB web_suite CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*_test.cpp)
add_executable(zubzab_web_tests ${web_suite})
target_link_libraries(zubzab_web_tests PRIVATE zubzab_web GTest::gtest GTest::gtest_main)
gtest_discover_tests(zubzab_web_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
