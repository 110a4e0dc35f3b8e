// Builds BMP files byte by byte, so that a test can make exactly the header a case
// needs (odd masks, long and short info headers, colour tables, lying sizes) and patch
// fields afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/little_endian.h"

namespace zipgfx_test {

// Field offsets, as written.
constexpr std::size_t kOffBitsAt = 10;
constexpr std::size_t kInfoSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kSizeImageAt = 34;
constexpr std::size_t kClrUsedAt = 46;
constexpr std::size_t kMasksAt = 54;

struct Bgr {
  std::uint8_t blue, green, red;
};

struct BmpSpec {
  std::int32_t width = 1;  // 16 bits of it after an OS/2 1.x header
  std::int32_t height = 1;
  std::uint16_t bitCount = 16;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::uint32_t clrUsed = 0;
  // Written at offset 54 when set: after a 40-byte header, or inside a longer one.
  std::optional<std::array<std::uint32_t, 3>> masks;
  std::optional<std::uint32_t> alphaMask;  // a fourth mask after the three
  // 12 writes the OS/2 1.x header; 16 to 39 the 40-byte header's fields as far as
  // they reach, as the OS/2 2.x header has them; other sizes the 40 bytes (padded to
  // a larger size) with this biSize.
  std::uint32_t infoSize = 40;
  Bytes colors;  // the colour table as stored, after the headers (and masks)
  // Bytes between the colour table and the rows; bfOffBits counts them.
  std::uint32_t gap = 0;
  Bytes rows;  // the pixel data, as stored
};

Bytes MakeBmp(const BmpSpec& spec);

// 16-bit rows: each row holds the given words, then zero bytes up to a multiple of 4.
Bytes Rows16(const std::vector<std::vector<std::uint16_t>>& rows);

// 24-bit rows, padded to a multiple of 4 with the byte pad (not zero, so that a
// conversion reading padding shows).
Bytes Rows24(const std::vector<std::vector<Bgr>>& rows, std::uint8_t pad = 0xA5);
// 32-bit rows of the given values.
Bytes Rows32(const std::vector<std::vector<std::uint32_t>>& rows);
// Rows of bits-bit colour indices (1, 2, 4 or 8), the leftmost pixel in a byte's high
// bits, each row padded to a multiple of 4 with the byte pad.
Bytes IndexRows(const std::vector<std::vector<std::uint8_t>>& rows, unsigned bits, std::uint8_t pad = 0);
// A colour table: blue, green, red and a reserved 0 for each colour, or (core) the
// three bytes of the OS/2 1.x header's entries.
Bytes ColorTable(const std::vector<Bgr>& colors, bool core = false);

// A 16-bit BI_BITFIELDS 5-6-5 file of the given words (rows of the even width).
Bytes Make565(std::int32_t width, std::int32_t height, const std::vector<std::vector<std::uint16_t>>& rows);

}  // namespace zipgfx_test
