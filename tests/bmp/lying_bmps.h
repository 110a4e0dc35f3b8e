// BMP entries whose header fields lie, each with the path it is loaded on and the
// check that must refuse it. Shared by the tests of the header checks, of the exports
// and of the check command.
#pragma once

#include <vector>

#include "bmp/bmp_header.h"
#include "support/check_printers.h"
#include "support/test_files.h"

namespace zipgfx_test {

struct LyingBmp {
  const char* name;
  Bytes entry;
  bool raw;                 // loaded on the raw path, else on the converted one
  zipgfx::BmpCheck reason;  // the check that refuses it
};

constexpr bool kConverted = false;
constexpr bool kRaw = true;

std::vector<LyingBmp> LyingBmps();

// A good 16-bit 5-5-5 entry, 0x42 bytes in every pixel.
Bytes Good16(std::int32_t width = 2, std::int32_t height = 2);
Bytes Patched32(Bytes bytes, std::size_t offset, std::uint32_t value);
Bytes Truncated(Bytes bytes, std::size_t size);

}  // namespace zipgfx_test
