# SPDX-License-Identifier: MIT
# Writes the site's service worker (sw.js) from its template: the list of
# the site's files and a stamp made of their contents, so that every build
# with other files has a worker of its own.
#   cmake -DSITE=dir -DTEMPLATE=sw.js.in -DFILES="a;b;c" -P stamp_worker.cmake
set(hashes "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file}:${hash};")
endforeach()
string(SHA256 stamp "${hashes}")
string(SUBSTRING ${stamp} 0 16 ZUBZAB_SITE_STAMP)
# The page by its folder's address and by its own name.
set(ZUBZAB_SITE_FILES "'./'")
foreach(file IN LISTS FILES)
  string(APPEND ZUBZAB_SITE_FILES ", '${file}'")
endforeach()
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
