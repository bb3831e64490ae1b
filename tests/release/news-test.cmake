# SPDX-License-Identifier: MIT
# Checks how NEWS.md becomes the AppStream entry's releases
# (cmake/ZubZabNews.cmake): a small NEWS file of two releases gives both, in
# their words, and each malformed one stops the build with a message saying
# what is wrong.
#
#   cmake -DWORK=FOLDER -P news-test.cmake
#
# (Run with -DNEWS=FILE -DVERSION=V, it reads one file and prints what it
# gives: each case runs so, since a malformed file ends the run.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ZubZabNews.cmake)

if(DEFINED NEWS)
  zubzab_news(${NEWS} ${VERSION} releases date)
  message("${releases}date ${date}")
  return()
endif()

set(failures "")
# read_news CASE VERSION TEXT: the output and the status of one reading.
function(read_news case version text)
  file(WRITE ${WORK}/${case}.md "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${WORK}/${case}.md -DVERSION=${version}
    -P ${CMAKE_CURRENT_LIST_FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status ${status} PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

set(two_releases "# News

Words before the first release are not a release's.

## 1.1 (2027-02-01)

Faster & <smaller>, with
a paragraph over two lines.

- One item,
  over two lines.
- Another: `code` as plain text.

A closing paragraph.

## 1.0 (2026-12-19)

- The first.
")
read_news(two_releases 1.1 "${two_releases}")
set(expected "    <release version=\"1.1\" date=\"2027-02-01\">
      <description>
        <p>Faster &amp; &lt;smaller&gt;, with a paragraph over two lines.</p>
        <ul>
          <li>One item, over two lines.</li>
          <li>Another: code as plain text.</li>
        </ul>
        <p>A closing paragraph.</p>
      </description>
    </release>
    <release version=\"1.0\" date=\"2026-12-19\">
      <description>
        <ul>
          <li>The first.</li>
        </ul>
      </description>
    </release>
date 2027-02-01
")
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  string(APPEND failures "two releases: status ${status}, gave\n${out}\nnot\n${expected}\n")
endif()

# Malformed files: CASE, the project's version, the text, what the message says.
set(bad_cases
  "older_first|1.1|## 1.0 (2026-12-19)\n\nOne.\n\n## 1.1 (2027-02-01)\n\nTwo.\n|1.1 comes after 1.0"
  "project_newer|1.1|## 1.0 (2026-12-19)\n\nOne.\n|say there what 1.1 brings"
  "no_release|1.0|# News\n\nNothing yet.\n|no release's section"
  "bad_heading|1.0|## 1.0 - 2026-12-19\n\nOne.\n|not \"## 1.0 - 2026-12-19\""
  "empty_release|1.0|## 1.0 (2026-12-19)\n\n|the section of 1.0 says nothing"
  "sub_heading|1.0|## 1.0 (2026-12-19)\n\n### Fixes\n|paragraphs and \"- \" lists only")
foreach(entry IN LISTS bad_cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 case)
  list(GET fields 1 version)
  list(GET fields 2 text)
  list(GET fields 3 says)
  string(REPLACE "\\n" "\n" text "${text}")
  read_news(${case} ${version} "${text}")
  # CMake wraps its error messages.
  string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
  string(FIND "${out}" "${says}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    string(APPEND failures "${case}: status ${status}, said\n${out}\nwhere it should stop saying '${says}'\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "NEWS.md's reading:\n${failures}")
endif()
message("news-test: the two releases and every malformed case as expected")
