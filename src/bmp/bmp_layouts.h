// The layouts of stored BMP rows that this library converts: which bit count and
// compression make which layout, and what each layout asks of the rest of the
// decoding (a colour table, stored rows, the raw path).
#pragma once

#include <cstdint>

namespace zipgfx {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitFields = 6;

constexpr std::uint32_t kRedMask555 = 0x7C00;
constexpr std::uint32_t kGreenMask555 = 0x03E0;
constexpr std::uint32_t kBlueMask555 = 0x001F;
constexpr std::uint32_t kRedMask888 = 0xFF0000;
constexpr std::uint32_t kGreenMask888 = 0x00FF00;
constexpr std::uint32_t kBlueMask888 = 0x0000FF;

// How the stored rows become 5-6-5 pixels; chosen once per image.
enum class BmpLayout : std::uint8_t {
  kCopy565,      // 16-bit rows already 5-6-5: one block copy
  kShift555,     // 16-bit BI_RGB rows (5-5-5)
  kBitFields16,  // 16-bit rows with any other channel masks
  kPacked24,     // 24-bit BI_RGB rows
  kRgb32,        // 32-bit rows of blue, green, red and an unused byte
  kBitFields32,  // 32-bit rows with any other channel masks
  kPalette1,     // 1, 2, 4 or 8 bits a pixel, indices into the colour table
  kPalette2,
  kPalette4,
  kPalette8,
  kRle8,  // run-length encoded indices, 8 or 4 bits a pixel
  kRle4,
  kUnconverted,  // any other bit count or compression: nothing to convert
};

// A converted layout by bit count and compression. The OS/2 1.x header has no
// compression field: its rows are BI_RGB rows of any of the bit counts.
struct LayoutRow {
  std::uint16_t bitCount;
  std::uint32_t compression;
  BmpLayout layout;
};

// The row of the table for a bit count and compression; null when that combination
// has no conversion.
const LayoutRow* FindLayout(std::uint16_t bitCount, std::uint32_t compression);

// The faster layout that a bit-field layout's masks allow when they are exactly
// those of 5-6-5, 5-5-5 or 8-8-8 rows; otherwise layout itself.
BmpLayout LayoutOfExactMasks(BmpLayout layout, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);

// True for BI_BITFIELDS and BI_ALPHABITFIELDS, whose masks are stored.
bool IsMasked(std::uint32_t compression);

bool IsRunLength(BmpLayout layout);
bool IsSixteenBit(BmpLayout layout);

// Layouts whose every stored row is read: all but the run-length streams (which end
// where their codes say) and the layouts without a conversion.
bool StoresRows(BmpLayout layout);

// True for layouts whose pixels come through a colour table.
bool UsesColorTable(BmpLayout layout);

// True for the layouts the raw path hands over: 16-bit rows, and 24-bit rows packed.
bool IsHandedOverRaw(BmpLayout layout);

}  // namespace zipgfx
