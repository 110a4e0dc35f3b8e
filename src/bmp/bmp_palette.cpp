/*
 * Builds the 5-6-5 colour table from the file's entries, then derives from it the wider look-up
 * forms that give two pixels at a time. MakePalette565 must run first, as the others read its
 * result.
 */
#include "bmp/bmp_palette.h"

#include <algorithm>
#include <new>

#include "bmp/bmp_channels.h"

namespace zipgfx {

Palette565 MakePalette565(const BmpHeader& header, const ByteReader& entry) {
  Palette565 palette;
  const std::uint32_t count = std::min<std::uint32_t>(header.colorCount, 256);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Blue, green, red, then (except after an OS/2 1.x header) a reserved byte.
    const std::uint8_t* color = entry.At(header.colorOffset + std::size_t{i} * header.colorSize, 3);
    // An entry that cannot be read ends the loop, leaving it and later ones black.
    if (color == nullptr) break;
    palette.colors[i] = PackPixel565(color[2], color[1], color[0]);
  }
  return palette;
}

ColorPairs::ColorPairs(const Palette565& palette) : pairs_(new (std::nothrow) std::uint32_t[kPairs]) {
  if (!pairs_) return;
  for (std::uint32_t right = 0; right < 256; ++right) {
    const std::uint32_t high = std::uint32_t{palette.colors[right]} << 16;
    // Left 0x12 and right 0x34 land at index 0x3412.
    std::uint32_t* row = &pairs_[right << 8];
    for (std::uint32_t left = 0; left < 256; ++left) row[left] = palette.colors[left] | high;
  }
}

RunColors MakeRunColors(const Palette565& palette, unsigned bitsPerIndex) {
  RunColors runs;
  for (unsigned value = 0; value < 256; ++value) {
    // With 4-bit indices, value 0x3A puts colour 3 in the low half and colour 10 in the high half.
    const Pixel565 first = palette.colors[bitsPerIndex == 8 ? value : value >> 4];
    const Pixel565 second = palette.colors[bitsPerIndex == 8 ? value : value & 0x0F];
    runs.pairs[value] = first | std::uint32_t{second} << 16;
  }
  return runs;
}

}  // namespace zipgfx
