# Run by `cmake --install` (package.cmake sets ZIPGFX_README, ZIPGFX_PACKAGE_DOCS,
# ZIPGFX_PACKAGE and ZIPGFX_BITS): writes the package's README into
# share/doc/zipgfx/. It is the source tree's README for a host's programmer: its
# opening, a word on this package, the package section, the section on hosts and
# the licence. What is about the source tree (the demo, the windowed sample host,
# building, testing, sizes, folders, benchmarks) stays out, as the package holds
# none of it. Its links to docs/api.md and the other ZIPGFX_PACKAGE_DOCS point at
# the files beside it there; a link to anything else of the source tree
# (samples/, bench/, docs/reliability.md) becomes its text.
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/zipgfx")
file(READ "${ZIPGFX_README}" readme)

# readme_part(HEADING OUTPUT): the text under HEADING ("## Name", "### Name"), without
# the heading's line, up to the next heading of its level or above. A section that
# is gone is an error: the package's README would lose it without a word.
function(readme_part heading output)
  string(FIND "${readme}" "\n${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"${heading}\" for the package's README")
  endif()
  string(LENGTH "\n${heading}\n" length)
  math(EXPR start "${start} + ${length}")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  set(ends "\n## ")
  if(heading MATCHES "^### ")
    list(APPEND ends "\n### ")
  endif()
  string(LENGTH "${rest}" end)
  foreach(next IN LISTS ends)
    string(FIND "${rest}" "${next}" at)
    if(at GREATER -1 AND at LESS end)
      set(end ${at})
    endif()
  endforeach()
  string(SUBSTRING "${rest}" 0 ${end} part)
  string(STRIP "${part}" part)
  set(${output} "${part}" PARENT_SCOPE)
endfunction()

string(FIND "${readme}" "\n## " end)
string(SUBSTRING "${readme}" 0 ${end} opening)
string(STRIP "${opening}" opening)
readme_part("### The release package" package)
readme_part("## Using it from a host" hosts)
readme_part("## Licence" licence)
# The package section opens with how the tree is made; here it is at hand.
string(FIND "${package}" "\n| file |" table)
if(table EQUAL -1)
  message(FATAL_ERROR "README.md's package section has no table of the package's files")
endif()
string(SUBSTRING "${package}" ${table} -1 package)

set(text "${opening}

## The package

This folder is the zipgfx SDK for ${ZIPGFX_BITS}-bit Windows hosts, `${ZIPGFX_PACKAGE}.zip`
unpacked. The library's source tree holds its build, its tests, a demo and a
windowed sample host; this folder holds what a host needs:
${package}

## Using it from a host

${hosts}

## Licence

${licence}
")

foreach(name IN LISTS ZIPGFX_PACKAGE_DOCS)
  string(REPLACE "[docs/${name}](docs/${name}" "[${name}](${name}" text "${text}")
  string(REPLACE "](docs/${name}" "](${name}" text "${text}")
endforeach()

string(REGEX MATCHALL "\\[[^]\n]*\\]\\([^)\n]*\\)" links "${text}")
list(REMOVE_DUPLICATES links)
foreach(link IN LISTS links)
  string(REGEX REPLACE "^\\[([^]]*)\\]\\(([^)#]*).*$" "\\1" label "${link}")
  string(REGEX REPLACE "^\\[([^]]*)\\]\\(([^)#]*).*$" "\\2" target "${link}")
  list(FIND ZIPGFX_PACKAGE_DOCS "${target}" shipped)
  if(target STREQUAL "" OR target MATCHES "^[a-z]+:" OR target MATCHES "^gradients/" OR shipped GREATER -1)
    continue()
  endif()
  if(NOT label MATCHES "`")
    set(label "`${label}`")
  endif()
  string(REPLACE "${link}" "${label}" text "${text}")
endforeach()

message(STATUS "Installing: ${destination}/README.md")
file(WRITE "${destination}/README.md" "${text}")
