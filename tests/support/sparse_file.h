// Large files with holes, for tests of archives beyond 2 GiB: what is not written
// reads as zeros and, where the file system keeps holes (as those the tests run on
// do), takes no space.
#pragma once

#include <cstdint>
#include <string>

#include "support/little_endian.h"

namespace zipgfx_test {

// Makes the existing file at path size bytes long, with bytes at offset (offset plus
// their length at most size) and a hole everywhere else. False when any step fails
// or the file does not end up size bytes long.
bool WriteSparseFile(const std::string& path, const Bytes& bytes, std::uint64_t offset, std::uint64_t size);

// Bytes free for the caller on the volume that holds path; 0 when that is unknown.
std::uint64_t FreeSpaceAt(const std::string& path);

}  // namespace zipgfx_test
