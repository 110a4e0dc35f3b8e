// BMP entries whose header fields lie, each with the path it is loaded on and the
// reason it must be refused for (as the library describes its checks). Shared by the
// tests of the header checks and of the exports.
#pragma once

#include <vector>

#include "support/test_files.h"

namespace zipgfx_test {

struct LyingBmp {
  const char* name;
  Bytes entry;
  bool raw;            // loaded on the raw path, else on the converted one
  const char* reason;  // the refusal's description
};

constexpr bool kConverted = false;
constexpr bool kRaw = true;

std::vector<LyingBmp> LyingBmps();

// A good 16-bit 5-5-5 entry, 0x42 bytes in every pixel.
Bytes Good16(std::int32_t width = 2, std::int32_t height = 2);
Bytes Patched32(Bytes bytes, std::size_t offset, std::uint32_t value);
Bytes Truncated(Bytes bytes, std::size_t size);

}  // namespace zipgfx_test
