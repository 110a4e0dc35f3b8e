/*
 * Makes the sample pictures and the text in memory, with no input and no state, so the bytes are
 * the same on every run. BadgePixel computes the picture from coordinates alone. The three BMP
 * makers walk the same pixels behind headers from MakeBmpHeaders and differ in how they pack a
 * colour. SampleEntries gathers the results with their names.
 */
#include "sample/sample_content.h"

#include <cmath>

#include "support/little_endian.h"

namespace zipgfx::sample {
namespace {

using zipgfx_test::Append16;
using zipgfx_test::Append32;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kMasksSize = 12;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Distance from (px, py) to the segment from (ax, ay) to (bx, by).
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // Where the point projects onto the segment, 0 at a and 1 at b. The two ends must differ, or
  // this divides by zero.
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  // Beyond an end, the nearest point is that end. For (15.5, 20.5) and the segment (15, 24) to
  // (21, 30), t is -18 / 72 = -0.25, so the distance is taken to (15, 24), about 3.54.
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// File header, info header and, for bit fields, the masks; pixel rows follow.
Bytes MakeBmpHeaders(int bitCount, std::uint32_t compression, std::size_t rowSize) {
  // 54 without masks, 66 with them.
  const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + (compression == kBiBitfields ? kMasksSize : 0);
  const std::size_t imageSize = rowSize * kBadgeHeight;
  Bytes bmp;
  bmp.push_back('B');
  bmp.push_back('M');
  // The size of the whole file: for 5-6-5, 66 + 96 * 48 = 4674 bytes.
  Append32(&bmp, static_cast<std::uint32_t>(pixelOffset + imageSize));
  Append32(&bmp, 0);
  Append32(&bmp, static_cast<std::uint32_t>(pixelOffset));
  Append32(&bmp, kInfoHeaderSize);
  Append32(&bmp, kBadgeWidth);
  Append32(&bmp, kBadgeHeight);
  Append16(&bmp, 1);
  Append16(&bmp, static_cast<std::uint32_t>(bitCount));
  Append32(&bmp, compression);
  Append32(&bmp, static_cast<std::uint32_t>(imageSize));
  Append32(&bmp, 2835);  // 72 dots per inch
  Append32(&bmp, 2835);
  Append32(&bmp, 0);
  Append32(&bmp, 0);
  if (compression == kBiBitfields) {
    // Red, green and blue masks, in that order; they must agree with PackPixel565.
    Append32(&bmp, 0xF800);
    Append32(&bmp, 0x07E0);
    Append32(&bmp, 0x001F);
  }
  return bmp;
}

// 16-bit rows, top row first; the badge's width is even, so no row needs padding.
template <typename Pack>
Bytes MakeBadgeBmp16(std::uint32_t compression, Pack pack) {
  Bytes bmp = MakeBmpHeaders(16, compression, kBadgeWidth * 2);
  for (int y = 0; y < kBadgeHeight; ++y) {
    for (int x = 0; x < kBadgeWidth; ++x) Append16(&bmp, pack(BadgePixel(x, y)));
  }
  return bmp;
}

}  // namespace

Rgb BadgePixel(int x, int y) {
  // Samples at the pixel's centre. The single centre value serves both axes, so the badge must
  // stay square.
  const double px = x + 0.5;
  const double py = y + 0.5;
  const double centre = kBadgeWidth / 2.0;
  const double radius = std::hypot(px - centre, py - centre);
  // Tested from the outside inwards. Pixel (0, 0) lies about 33.2 from the centre, which makes the
  // corner the key colour.
  if (radius >= 22.0) return kBadgeKey;
  if (radius >= 15.5) return kBadgeRing;
  // The tick's short stroke runs down to the right, its long one up to the right,
  // so a badge drawn mirrored or upside down is told from the right one.
  const double tick = std::fmin(DistanceToSegment(px, py, 15, 24, 21, 30), DistanceToSegment(px, py, 21, 30, 33, 17));
  return tick <= 2.0 ? kBadgeTick : kBadgeFace;
}

std::uint16_t PackPixel565(Rgb colour) {
  // The ring colour FF CB 00 gives F800 | 0640 = FE40.
  return static_cast<std::uint16_t>((colour.red & 0xF8) << 8 | (colour.green & 0xFC) << 3 | colour.blue >> 3);
}

Bytes MakeBadgeBmp565() { return MakeBadgeBmp16(kBiBitfields, PackPixel565); }

Bytes MakeBadgeBmp555() {
  return MakeBadgeBmp16(kBiRgb, [](Rgb colour) {
    // Five bits a channel with the top bit left 0: FF CB 00 gives 7C00 | 0320 = 7F20.
    return static_cast<std::uint16_t>((colour.red & 0xF8) << 7 | (colour.green & 0xF8) << 2 | colour.blue >> 3);
  });
}

Bytes MakeBadgeBmp24() {
  const std::size_t rowSize = (kBadgeWidth * 3 + 3) / 4 * 4;
  Bytes bmp = MakeBmpHeaders(24, kBiRgb, rowSize);
  for (int y = 0; y < kBadgeHeight; ++y) {
    for (int x = 0; x < kBadgeWidth; ++x) {
      const Rgb colour = BadgePixel(x, y);
      // 24-bit BMP pixels are stored blue first.
      bmp.push_back(colour.blue);
      bmp.push_back(colour.green);
      bmp.push_back(colour.red);
    }
    // Pads the row to rowSize. At width 48 a row is 144 bytes, already a multiple of 4, so nothing
    // is added.
    bmp.resize(bmp.size() + rowSize - kBadgeWidth * 3, 0);
  }
  return bmp;
}

std::string ReadmeText() {
  return "zipgfx sample archive\r\n"
         "\r\n"
         "images/badge.bmp      48 x 48, 16-bit 5-6-5 bit fields\r\n"
         "images/badge-555.bmp  48 x 48, 16-bit 5-5-5\r\n"
         "images/badge-24.bmp   48 x 48, 24-bit\r\n"
         "\r\n"
         "The top-left pixel of each badge is magenta, the key colour that\r\n"
         "DrawImageTransparent leaves out.\r\n";
}

std::vector<SampleEntry> SampleEntries() {
  const std::string readme = ReadmeText();
  // The text is stored and the badges are deflated, so the archive exercises both methods.
  return {
      {kReadmeName, Bytes(readme.begin(), readme.end()), false},
      {kBadge565Name, MakeBadgeBmp565(), true},
      {kBadge555Name, MakeBadgeBmp555(), true},
      {kBadge24Name, MakeBadgeBmp24(), true},
  };
}

}  // namespace zipgfx::sample
