# The native suite's tests of what the processor offers (the detector, the BMP kernels
# and the carry-less CRC) once more, on older processors that qemu-user emulates: each
# level runs on a processor that lacks the one above it, where a kernel of the wrong
# level dies of an illegal instruction and the detector must name the processor's own
# level. qemu-user would take 40 s to start a program under AddressSanitizer, so these
# are the sources built without sanitizers: a second copy of GoogleTest, of the
# library's parts that the tests reach and of their builders. Each run checks the
# level the emulated processor must get, and the kernels' pixels and the CRC values,
# over the quick tests (the whole of them under the sanitizers runs natively).
find_program(ZIPGFX_QEMU qemu-x86_64)
if(NOT ZIPGFX_QEMU)
  message(FATAL_ERROR "qemu-x86_64 is missing: scripts/install-deps.sh test installs qemu-user")
endif()
find_package(Threads REQUIRED)

# Builds without the sanitizers of the directory's options.
function(zipgfx_without_sanitizers target)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -Wall -Wextra)
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
endfunction()

set(gtest_dir /usr/src/googletest/googletest)
add_library(zipgfx_plain_gtest STATIC ${gtest_dir}/src/gtest-all.cc ${gtest_dir}/src/gtest_main.cc)
target_include_directories(zipgfx_plain_gtest SYSTEM PUBLIC ${gtest_dir}/include PRIVATE ${gtest_dir})
target_link_libraries(zipgfx_plain_gtest PUBLIC Threads::Threads)
zipgfx_without_sanitizers(zipgfx_plain_gtest)

file(GLOB plain_library_sources ${PROJECT_SOURCE_DIR}/src/base/*.cpp ${PROJECT_SOURCE_DIR}/src/bmp/*.cpp)
add_library(zipgfx_plain_kernels OBJECT ${plain_library_sources} ${PROJECT_SOURCE_DIR}/src/archive/entry_crc.cpp)
target_include_directories(zipgfx_plain_kernels PUBLIC $<TARGET_PROPERTY:zipgfx_core,INCLUDE_DIRECTORIES>)
zipgfx_without_sanitizers(zipgfx_plain_kernels)

add_executable(emulated_processor_tests
  base/processor_features_test.cpp
  bmp/bmp_kernels_test.cpp
  bmp/bmp_rows_test.cpp
  bmp/bmp_run_lengths_test.cpp
  bmp/converted_bmp.cpp
  bmp/layout_bmps.cpp
  bmp/lying_bmps.cpp
  archive/entry_crc_test.cpp
  support/test_files.cpp
  support/bmp_builder.cpp
  support/little_endian.cpp
  support/zip_builder.cpp)
target_include_directories(emulated_processor_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(emulated_processor_tests PRIVATE zipgfx_plain_kernels zipgfx_plain_gtest zipgfx_zlib)
zipgfx_without_sanitizers(emulated_processor_tests)
add_dependencies(emulated_processor_tests zipgfx_fixtures)

# The quick tests, which reach every kernel; RunsOfEveryLengthFromEveryColumn calls the
# run loops 2.5 million times and stays native.
set(quick_filter ProcessorFeatures.*:BmpKernels.*:BmpRowKernels.*:RunLengthKernels.*:EntryCrc.*)
string(APPEND quick_filter -RunLengthKernels.RunsOfEveryLengthFromEveryColumn)
# Each processor with the level and carry-less multiplication it has: the first
# without SSSE3 (but with SSE3), then without AVX, then without AVX (but with the
# carry-less multiplication), then without AVX-512. None of them has VPCLMULQDQ, so the
# CRC's wide folding must stay off on each.
foreach(processor "qemu64 SSE2 0" "Nehalem SSSE3 0" "Westmere SSSE3 1" "Haswell AVX2 1")
  separate_arguments(processor)
  list(GET processor 0 model)
  list(GET processor 1 level)
  list(GET processor 2 carryless)
  string(TOLOWER ${model} name)
  add_test(NAME emulated_processor_${name}
    COMMAND env ZIPGFX_EXPECTED_LEVEL=${level} ZIPGFX_EXPECTED_CARRYLESS=${carryless} ZIPGFX_EXPECTED_WIDE_CARRYLESS=0
            ${ZIPGFX_QEMU} -cpu ${model} $<TARGET_FILE:emulated_processor_tests> --gtest_filter=${quick_filter}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(emulated_processor_${name} PROPERTIES TIMEOUT 900)
endforeach()
