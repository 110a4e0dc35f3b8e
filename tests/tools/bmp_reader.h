// Reads back the BMP files that zipgfx.exe writes, the usual way round (bottom row
// first for a positive height), for checking their pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace zipgfx_test {

struct BmpPicture {
  int width = 0;
  int height = 0;  // always positive here
  int bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  // Top row first: 0xRRGGBB for 24-bit files, the stored value for 16-bit ones.
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Empty problem when the file reads as a whole BMP of 16 or 24 bits a pixel.
BmpPicture ReadBmp(const Bytes& file, std::string* problem);

}  // namespace zipgfx_test
