# libdeflate's whole-buffer decompressor, linked statically into the library: the
# target zipgfx_libdeflate. Natively it is Debian's libdeflate-dev. No MinGW build of
# it is packaged, so the Windows builds compile the decompressor's files of Debian's
# source package of the same version, which scripts/install-deps.sh fetches with
# `apt-get source libdeflate` into the user's cache; a build never downloads.
set(ZIPGFX_LIBDEFLATE_VERSION 1.14)

if(WIN32)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}")
  else()
    set(cache "$ENV{HOME}/.cache")
  endif()
  set(ZIPGFX_LIBDEFLATE_SOURCE "${cache}/zipgfx/libdeflate-${ZIPGFX_LIBDEFLATE_VERSION}" CACHE PATH
    "Debian's source package of libdeflate, unpacked (scripts/install-deps.sh fetches it)")
  set(source "${ZIPGFX_LIBDEFLATE_SOURCE}")
  if(NOT EXISTS "${source}/lib/deflate_decompress.c" OR NOT EXISTS "${source}/libdeflate.h")
    message(FATAL_ERROR "libdeflate's source is not in ${source}: run scripts/install-deps.sh "
      "(or give its folder as -DZIPGFX_LIBDEFLATE_SOURCE=...)")
  endif()
  file(STRINGS "${source}/libdeflate.h" version REGEX "^#define LIBDEFLATE_VERSION_STRING")
  if(NOT version MATCHES "\"${ZIPGFX_LIBDEFLATE_VERSION}\"")
    message(FATAL_ERROR "${source} holds libdeflate ${version}, not ${ZIPGFX_LIBDEFLATE_VERSION}")
  endif()

  # Only what the decompressor needs: the decoder, the allocation hooks, and the
  # processor detection that picks its BMI2 loop.
  add_library(zipgfx_libdeflate STATIC
    "${source}/lib/deflate_decompress.c"
    "${source}/lib/utils.c"
    "${source}/lib/x86/cpu_features.c")
  target_include_directories(zipgfx_libdeflate SYSTEM PUBLIC "${source}")
  # Debugging information for zipgfx.dll.debug like the library's own, with the cache
  # folder's path left out so that every machine builds the same bytes.
  target_compile_options(zipgfx_libdeflate PRIVATE -g "-ffile-prefix-map=${source}/=libdeflate-${ZIPGFX_LIBDEFLATE_VERSION}/")
  # libdeflate's own build warns with -Wall; of -Wextra these two find only its style.
  target_compile_options(zipgfx_libdeflate PRIVATE -Wno-unused-parameter -Wno-sign-compare)
  set(ZIPGFX_LIBDEFLATE_LICENSE "${source}/COPYING")
else()
  # The static archive, so that the library stands alone as the DLL does and its one
  # allocation goes through the same malloc as the library's own.
  find_library(ZIPGFX_LIBDEFLATE NAMES libdeflate.a REQUIRED)
  find_path(ZIPGFX_LIBDEFLATE_INCLUDE libdeflate.h REQUIRED)
  file(STRINGS "${ZIPGFX_LIBDEFLATE_INCLUDE}/libdeflate.h" version REGEX "^#define LIBDEFLATE_VERSION_STRING")
  if(NOT version MATCHES "\"${ZIPGFX_LIBDEFLATE_VERSION}\"")
    message(FATAL_ERROR "libdeflate-dev is ${version}, not ${ZIPGFX_LIBDEFLATE_VERSION}")
  endif()
  add_library(zipgfx_libdeflate STATIC IMPORTED)
  set_target_properties(zipgfx_libdeflate PROPERTIES
    IMPORTED_LOCATION ${ZIPGFX_LIBDEFLATE}
    INTERFACE_INCLUDE_DIRECTORIES ${ZIPGFX_LIBDEFLATE_INCLUDE})
endif()
