# The SDK tree that `cmake --install` writes and `make dist` packs:
#   bin/zipgfx.dll, bin/zipgfx.exe,
#   include/zipgfx.h (C and C++), include/zipgfx.hpp (owners for C++17 hosts),
#   lib/zipgfx.lib (Microsoft's linker), lib/libzipgfx.dll.a (MinGW),
#   lib/cmake/zipgfx/ (find_package(zipgfx) and the target zipgfx::zipgfx),
#   lib/pkgconfig/zipgfx.pc, share/doc/zipgfx/ (the README's parts for hosts,
#   changelog, licence, libdeflate's licence, the API and program references, the
#   gradient pictures).
# Every path inside the package is relative, so the tree works wherever it is unpacked.
include(CMakePackageConfigHelpers)

# The packages are named for the version and the pointer size: zipgfx-1.1.0-win32.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZIPGFX_ARCH win64)
else()
  set(ZIPGFX_ARCH win32)
endif()
set(ZIPGFX_PACKAGE zipgfx-${PROJECT_VERSION}-${ZIPGFX_ARCH})
math(EXPR ZIPGFX_BITS "${CMAKE_SIZEOF_VOID_P} * 8")

set(ZIPGFX_CONFIG_DIR lib/cmake/zipgfx)

install(TARGETS zipgfx zipgfx_tool
  RUNTIME DESTINATION bin
  ARCHIVE DESTINATION lib)
install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/zipgfx.lib DESTINATION lib)
set(ZIPGFX_HEADERS zipgfx.h zipgfx.hpp)
list(TRANSFORM ZIPGFX_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/include/ OUTPUT_VARIABLE ZIPGFX_HEADER_FILES)
install(FILES ${ZIPGFX_HEADER_FILES} DESTINATION include)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zipgfx-config.cmake.in
  ${CMAKE_BINARY_DIR}/package-config/zipgfx-config.cmake
  INSTALL_DESTINATION ${ZIPGFX_CONFIG_DIR}
  NO_SET_AND_CHECK_MACRO)
# A 1.x host takes any 1.y release; the version file also refuses a package of the
# other pointer size, so a 64-bit host does not pick up the 32-bit tree.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package-config/zipgfx-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/package-config/zipgfx-config.cmake
  ${CMAKE_BINARY_DIR}/package-config/zipgfx-config-version.cmake
  DESTINATION ${ZIPGFX_CONFIG_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/zipgfx.pc.in ${CMAKE_BINARY_DIR}/package-config/zipgfx.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package-config/zipgfx.pc DESTINATION lib/pkgconfig)

# The references and pictures lie beside the README in the package, which holds
# nothing else of the source tree: the README is installed with only its parts for
# hosts, its links to them pointing there, and its links to files the package lacks
# made plain paths.
set(ZIPGFX_PACKAGE_DOCS api.md zipgfx-program.md)
list(TRANSFORM ZIPGFX_PACKAGE_DOCS PREPEND ${PROJECT_SOURCE_DIR}/docs/ OUTPUT_VARIABLE ZIPGFX_PACKAGE_DOC_FILES)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${ZIPGFX_PACKAGE_DOC_FILES}
  DESTINATION share/doc/zipgfx)
# The DLL holds libdeflate's decompressor, whose licence asks for its notice in copies.
install(FILES ${ZIPGFX_LIBDEFLATE_LICENSE} DESTINATION share/doc/zipgfx RENAME LICENSE.libdeflate)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/gradients DESTINATION share/doc/zipgfx)
install(CODE "set(ZIPGFX_README \"${PROJECT_SOURCE_DIR}/README.md\")
set(ZIPGFX_PACKAGE_DOCS \"${ZIPGFX_PACKAGE_DOCS}\")
set(ZIPGFX_PACKAGE ${ZIPGFX_PACKAGE})
set(ZIPGFX_BITS ${ZIPGFX_BITS})")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install-readme.cmake)

# make dist: dist/zipgfx-VERSION-ARCH.zip, the installed tree in one folder of that
# name, and dist/zipgfx-VERSION-ARCH-symbols.zip with zipgfx.dll.debug.
find_program(ZIPGFX_ZIP zip)
add_custom_target(zipgfx_dist
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/pack-release.sh ${CMAKE_BINARY_DIR} ${ZIPGFX_PACKAGE}
          ${PROJECT_SOURCE_DIR}/dist ${ZIPGFX_ZIP}
  DEPENDS zipgfx zipgfx_tool
  COMMENT "Packing dist/${ZIPGFX_PACKAGE}.zip and dist/${ZIPGFX_PACKAGE}-symbols.zip"
  VERBATIM)
