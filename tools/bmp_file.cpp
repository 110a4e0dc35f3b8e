/*
 * Builds complete BMP files in memory from top-down pixel rows. A common step allocates the zeroed
 * file and fills in its headers; the two public functions then copy their rows in reverse order,
 * since a positive height means bottom row first. Padding bytes are never written, so they keep
 * the zeros of the allocation.
 */
#include "bmp_file.h"

#include <cstring>

namespace zipgfx::tool {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kMasksSize = 12;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// BMP fields are little-endian, low byte first: 0x07E0 is stored as E0 07. Writing byte by byte
// also avoids any alignment demand on offset.
void Put16(Bytes* bytes, std::size_t offset, std::uint32_t value) {
  (*bytes)[offset] = static_cast<std::uint8_t>(value);
  (*bytes)[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes* bytes, std::size_t offset, std::uint32_t value) {
  Put16(bytes, offset, value & 0xFFFF);
  Put16(bytes, offset + 2, value >> 16);
}

// Rounds the row's bits up to whole 32-bit units. Three pixels at 24 bits are 72 bits, and (72 +
// 31) / 32 * 4 = 12 bytes: 9 of colour and 3 of padding.
std::size_t RowSize(int width, int bitCount) { return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4; }

// A zeroed file of the right length with its headers filled in.
Bytes MakeBmpFile(int width, int height, int bitCount, std::uint32_t compression) {
  // Pixels start at byte 54, or at 66 when the masks stand between the info header and the pixels.
  const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + (compression == kBiBitfields ? kMasksSize : 0);
  const std::size_t imageSize = RowSize(width, bitCount) * static_cast<std::size_t>(height);
  Bytes bmp(pixelOffset + imageSize, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(&bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  Put32(&bmp, 10, static_cast<std::uint32_t>(pixelOffset));
  Put32(&bmp, 14, kInfoHeaderSize);
  Put32(&bmp, 18, static_cast<std::uint32_t>(width));
  Put32(&bmp, 22, static_cast<std::uint32_t>(height));
  // The number of planes, which is 1 in every BMP.
  Put16(&bmp, 26, 1);
  Put16(&bmp, 28, static_cast<std::uint32_t>(bitCount));
  Put32(&bmp, 30, compression);
  Put32(&bmp, 34, static_cast<std::uint32_t>(imageSize));
  Put32(&bmp, 38, kPixelsPerMetre);
  Put32(&bmp, 42, kPixelsPerMetre);
  if (compression == kBiBitfields) {
    // The masks for red, green and blue, in that order, at 14 + 40 = 54.
    Put32(&bmp, 54, 0xF800);
    Put32(&bmp, 58, 0x07E0);
    Put32(&bmp, 62, 0x001F);
  }
  return bmp;
}

}  // namespace

Bytes MakeBmp24(int width, int height, const std::uint8_t* rows, std::size_t stride) {
  Bytes bmp = MakeBmpFile(width, height, 24, kBiRgb);
  const std::size_t rowSize = RowSize(width, 24);
  std::uint8_t* out = bmp.data() + kFileHeaderSize + kInfoHeaderSize;
  for (int y = 0; y < height; ++y) {
    // In a picture of height 2, source row 0 lands in file row 1. Only width * 3 bytes are copied,
    // because stride and rowSize may pad differently.
    std::memcpy(out + static_cast<std::size_t>(height - 1 - y) * rowSize, rows + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(width) * 3);
  }
  return bmp;
}

Bytes MakeBmp565(int width, int height, const std::uint16_t* pixels, std::size_t pitch) {
  Bytes bmp = MakeBmpFile(width, height, 16, kBiBitfields);
  const std::size_t rowSize = RowSize(width, 16);
  const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + kMasksSize;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = pixelOffset + static_cast<std::size_t>(height - 1 - y) * rowSize;
    // pitch counts pixels while rowSize counts bytes, so the source index uses y * pitch + x and
    // the target advances two bytes a pixel.
    for (int x = 0; x < width; ++x) Put16(&bmp, row + 2 * x, pixels[static_cast<std::size_t>(y) * pitch + x]);
  }
  return bmp;
}

}  // namespace zipgfx::tool
