# SPDX-License-Identifier: MIT
# Writes the site's service worker (sw.js) from its template: the site's
# files, each with the SHA-256 of its content, and a stamp made of them
# all, so that every build with other files has a worker of its own.
#   cmake -DSITE=dir -DTEMPLATE=sw.js.in -DFILES="a;b;c" -P stamp_worker.cmake
set(hashes "")
set(ZUBZAB_SITE_FILES "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file}:${hash};")
  # The page by its folder's address and by its own name.
  if(file STREQUAL "index.html")
    string(APPEND ZUBZAB_SITE_FILES "\n  './': '${hash}',")
  endif()
  string(APPEND ZUBZAB_SITE_FILES "\n  '${file}': '${hash}',")
endforeach()
string(APPEND ZUBZAB_SITE_FILES "\n")
string(SHA256 stamp "${hashes}")
string(SUBSTRING ${stamp} 0 16 ZUBZAB_SITE_STAMP)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
# configure_file leaves an unchanged worker as it was; the build must see
# it newer than the files it stamps, or it makes it again every time.
file(TOUCH ${SITE}/sw.js)
