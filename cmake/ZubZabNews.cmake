# SPDX-License-Identifier: MIT
# Reads NEWS.md, the list of what each release brought, for the files that
# carry the version: the AppStream entry's releases, and the date of the
# project's release for the manual pages' headers.
#
# NEWS.md holds, after any introduction, one section per release, newest
# first:
#
#   ## VERSION (YYYY-MM-DD)
#
#   A paragraph of plain text, wrapped at will.
#
#   - A list item, its further lines
#     indented.
#
#   zubzab_news(FILE PROJECT_VERSION RELEASES_XML_VAR DATE_VAR)
#
# gives the <release> elements of every section, and the date of the
# section of PROJECT_VERSION, which must be the newest.

# The text of one paragraph or list item, for XML.
function(zubzab_news_text out text)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "[ \t]+" " " text "${text}")
  string(REPLACE "`" "" text "${text}")
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zubzab_news file project_version releases_var date_var)
  file(READ "${file}" news)
  # One list element per line, the empty ones kept (they end paragraphs).
  string(REPLACE ";" "\\;" news "${news}")
  string(REPLACE "\n" ";" lines "${news};")

  set(xml "")
  set(versions "")
  set(release_date "")
  set(version "")
  set(block "")       # the paragraph or list item being read
  set(block_kind "")  # p or li
  set(in_list OFF)
  set(description "")
  # Closes the block being read; a list ends at a paragraph or a section's end.
  macro(end_block)
    if(NOT block_kind STREQUAL "")
      zubzab_news_text(text "${block}")
      if(block_kind STREQUAL "li")
        string(APPEND description "  ")
      endif()
      string(APPEND description "        <${block_kind}>${text}</${block_kind}>\n")
    endif()
    set(block "")
    set(block_kind "")
  endmacro()
  macro(end_list)
    if(in_list)
      string(APPEND description "        </ul>\n")
      set(in_list OFF)
    endif()
  endmacro()
  macro(end_release)
    end_block()
    end_list()
    if(NOT version STREQUAL "")
      if(description STREQUAL "")
        message(FATAL_ERROR "${file}: the section of ${version} says nothing")
      endif()
      string(APPEND xml "    <release version=\"${version}\" date=\"${date}\">\n"
        "      <description>\n${description}      </description>\n    </release>\n")
    endif()
    set(description "")
  endmacro()

  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      end_release()
      if(NOT line MATCHES "^## ([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
        message(FATAL_ERROR "${file}: a release's heading is \"## VERSION (YYYY-MM-DD)\", not \"${line}\"")
      endif()
      set(version ${CMAKE_MATCH_1})
      set(date ${CMAKE_MATCH_3})
      foreach(newer IN LISTS versions)
        if(NOT newer VERSION_GREATER version)
          message(FATAL_ERROR "${file}: ${version} comes after ${newer}; the newest release comes first")
        endif()
      endforeach()
      list(APPEND versions ${version})
      if(version STREQUAL project_version)
        set(release_date ${date})
      endif()
    elseif(version STREQUAL "")
      # The introduction, before the first release.
    elseif(line MATCHES "^[ \t]*$")
      end_block()
    elseif(line MATCHES "^- (.*)$")
      end_block()
      if(NOT in_list)
        string(APPEND description "        <ul>\n")
        set(in_list ON)
      endif()
      set(block "${CMAKE_MATCH_1}")
      set(block_kind li)
    elseif(block_kind STREQUAL "li" AND line MATCHES "^[ \t]+(.*)$")
      string(APPEND block " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[#>*|]" OR line MATCHES "^[ \t]")
      message(FATAL_ERROR "${file}: the releases' sections hold paragraphs and \"- \" lists only: \"${line}\"")
    else()
      if(block_kind STREQUAL "")
        end_list()
        set(block_kind p)
      endif()
      string(APPEND block " ${line}")
    endif()
  endforeach()
  end_release()

  if(NOT versions)
    message(FATAL_ERROR "${file}: no release's section (\"## VERSION (YYYY-MM-DD)\")")
  endif()
  list(GET versions 0 newest)
  if(NOT newest STREQUAL project_version)
    message(FATAL_ERROR "${file}: its newest release is ${newest}, the project is at ${project_version}: "
      "say there what ${project_version} brings")
  endif()
  set(${releases_var} "${xml}" PARENT_SCOPE)
  set(${date_var} "${release_date}" PARENT_SCOPE)
endfunction()
