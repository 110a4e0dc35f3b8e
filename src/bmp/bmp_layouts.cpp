/*
 * Classifies stored BMP rows by constant tables and answers what each layout needs from the
 * decoder. FindLayout turns bit count and compression into a layout; LayoutOfExactMasks can then
 * trade a bit-field layout for a cheaper one once the channel masks are known. The predicates look
 * only at the resulting value, so no state is kept between calls.
 */
#include "bmp/bmp_layouts.h"

#include "base/pixel565.h"

namespace zipgfx {
namespace {

// Every layout converted, by bit count and compression; a combination that is not
// here has no conversion.
constexpr LayoutRow kLayouts[] = {
    {1, kBiRgb, BmpLayout::kPalette1},
    {2, kBiRgb, BmpLayout::kPalette2},
    {4, kBiRgb, BmpLayout::kPalette4},
    {8, kBiRgb, BmpLayout::kPalette8},
    {4, kBiRle4, BmpLayout::kRle4},
    {8, kBiRle8, BmpLayout::kRle8},
    {16, kBiRgb, BmpLayout::kBitFields16},
    {16, kBiBitFields, BmpLayout::kBitFields16},
    {16, kBiAlphaBitFields, BmpLayout::kBitFields16},
    {24, kBiRgb, BmpLayout::kPacked24},
    {32, kBiRgb, BmpLayout::kBitFields32},
    {32, kBiBitFields, BmpLayout::kBitFields32},
    {32, kBiAlphaBitFields, BmpLayout::kBitFields32},
};

// Bit-field layouts whose masks have a faster conversion of their own.
struct ExactMasks {
  BmpLayout from;
  std::uint32_t red, green, blue;
  BmpLayout to;
};
// Uncompressed 16-bit rows also start as kBitFields16, so they become kShift555 only when the
// 5-5-5 masks are passed in.
constexpr ExactMasks kExactMasks[] = {
    {BmpLayout::kBitFields16, kRedMask565, kGreenMask565, kBlueMask565, BmpLayout::kCopy565},
    {BmpLayout::kBitFields16, kRedMask555, kGreenMask555, kBlueMask555, BmpLayout::kShift555},
    {BmpLayout::kBitFields32, kRedMask888, kGreenMask888, kBlueMask888, BmpLayout::kRgb32},
};

}  // namespace

const LayoutRow* FindLayout(std::uint16_t bitCount, std::uint32_t compression) {
  for (const LayoutRow& row : kLayouts) {
    // Both fields must match: 24 bits with kBiRgb is found, 24 bits with kBiBitFields gives null.
    if (row.bitCount == bitCount && row.compression == compression) return &row;
  }
  return nullptr;
}

BmpLayout LayoutOfExactMasks(BmpLayout layout, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
  for (const ExactMasks& exact : kExactMasks) {
    // All three masks must agree. A 32-bit layout with red 0x0000FF and blue 0xFF0000 stays
    // kBitFields32.
    if (layout == exact.from && redMask == exact.red && greenMask == exact.green && blueMask == exact.blue) {
      return exact.to;
    }
  }
  return layout;
}

bool IsMasked(std::uint32_t compression) { return compression == kBiBitFields || compression == kBiAlphaBitFields; }

bool IsRunLength(BmpLayout layout) { return layout == BmpLayout::kRle8 || layout == BmpLayout::kRle4; }

bool IsSixteenBit(BmpLayout layout) {
  return layout == BmpLayout::kCopy565 || layout == BmpLayout::kShift555 || layout == BmpLayout::kBitFields16;
}

// kUnconverted needs its own test because IsRunLength is false for it too.
bool StoresRows(BmpLayout layout) { return !IsRunLength(layout) && layout != BmpLayout::kUnconverted; }

bool UsesColorTable(BmpLayout layout) {
  switch (layout) {
    case BmpLayout::kPalette1:
    case BmpLayout::kPalette2:
    case BmpLayout::kPalette4:
    case BmpLayout::kPalette8:
    case BmpLayout::kRle8:
    case BmpLayout::kRle4:
      return true;
    // A new indexed layout must be listed above, or it falls through to here and reports no colour
    // table.
    default:
      return false;
  }
}

bool IsHandedOverRaw(BmpLayout layout) { return IsSixteenBit(layout) || layout == BmpLayout::kPacked24; }

}  // namespace zipgfx
