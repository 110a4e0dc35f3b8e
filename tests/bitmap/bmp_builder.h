// Builds BMP files byte by byte, so that a test can make exactly the header a case
// needs (odd masks, long info headers, lying sizes) and patch fields afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/test_files.h"

namespace zipgfx_test {

// Field offsets, as written.
constexpr std::size_t kOffBitsAt = 10;
constexpr std::size_t kInfoSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kSizeImageAt = 34;
constexpr std::size_t kMasksAt = 54;

struct BmpSpec {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 16;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  // Written at offset 54 when set: after a 40-byte header, or inside a longer one.
  std::optional<std::array<std::uint32_t, 3>> masks;
  std::uint32_t infoSize = 40;
  // Bytes between the headers (and masks) and the rows; bfOffBits counts them.
  std::uint32_t gap = 0;
  Bytes rows;  // the pixel data, as stored
};

Bytes MakeBmp(const BmpSpec& spec);

// 16-bit rows: each row holds the given words, then zero bytes up to a multiple of 4.
Bytes Rows16(const std::vector<std::vector<std::uint16_t>>& rows);

struct Bgr {
  std::uint8_t blue, green, red;
};
// 24-bit rows, padded to a multiple of 4 with the byte pad (not zero, so that a
// conversion reading padding shows).
Bytes Rows24(const std::vector<std::vector<Bgr>>& rows, std::uint8_t pad = 0xA5);

// A 16-bit BI_BITFIELDS 5-6-5 file of the given words (rows of the even width).
Bytes Make565(std::int32_t width, std::int32_t height, const std::vector<std::vector<std::uint16_t>>& rows);

}  // namespace zipgfx_test
