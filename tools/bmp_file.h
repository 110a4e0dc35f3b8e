// BMP files as image tools expect them: bottom row first, positive height, rows
// padded to four bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output.h"

namespace zipgfx::tool {

// 24 bits a pixel from top-down rows of blue, green, red bytes, stride bytes apart.
Bytes MakeBmp24(int width, int height, const std::uint8_t* rows, std::size_t stride);

// 16 bits a pixel, BI_BITFIELDS with the 5-6-5 masks, from top-down rows of pixels,
// pitch pixels apart.
Bytes MakeBmp565(int width, int height, const std::uint16_t* pixels, std::size_t pitch);

}  // namespace zipgfx::tool
