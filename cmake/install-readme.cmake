# Run by `cmake --install` (package.cmake sets ZIPGFX_README and ZIPGFX_PACKAGE_DOCS):
# writes the README into share/doc/zipgfx/. Its links to docs/api.md and the other
# ZIPGFX_PACKAGE_DOCS point at the files beside it there; a link to anything else
# of the source tree (samples/, bench/, docs/reliability.md) becomes its text, a
# path that the README's readers find in the source tree.
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/zipgfx")
file(READ "${ZIPGFX_README}" text)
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
