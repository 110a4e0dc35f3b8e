// The conversions of stored BMP rows into 5-6-5 pixels, one per layout, free of any
// graphics call so that they run (and are checked) anywhere. Each takes the entry's
// pixel data as a bounds-checked source and the bitmap's memory as a destination
// span, and converts only the rows that lie wholly inside both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gdi/byte_reader.h"
#include "bitmap/bmp_header.h"
#include "bitmap/bmp_rows_simd.h"
#include "gdi/pixel565.h"

namespace zipgfx {

// One channel of a 16- or 32-bit bit-field layout: the 8-bit value is
// ((v & mask) >> shift) << widen >> narrow, in its low 8 bits. A mask of up to 8 set
// bits is widened to 8 bits; one of more keeps its top 8 bits.
struct ChannelScale {
  std::uint32_t mask = 0;
  std::uint8_t shift = 0;   // index of the mask's lowest set bit
  std::uint8_t widen = 0;   // 8 - set bits, when that is positive
  std::uint8_t narrow = 0;  // set bits - 8, when that is positive
};

struct BitFieldScales {
  ChannelScale red;
  ChannelScale green;
  ChannelScale blue;
};

ChannelScale MakeChannelScale(std::uint32_t mask);
BitFieldScales MakeBitFieldScales(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);
// The same scales for the vector rows of 16-bit values (see BitFieldLanes) and of
// 32-bit ones (see WideBitFieldLanes).
BitFieldLanes MakeBitFieldLanes(const BitFieldScales& scales);
WideBitFieldLanes MakeWideBitFieldLanes(const BitFieldScales& scales);

inline std::uint32_t ScaleChannel(const ChannelScale& channel, std::uint32_t value) {
  return ((value & channel.mask) >> channel.shift << channel.widen >> channel.narrow) & 0xFF;
}

// 8-bit channels to a 5-6-5 pixel: the top 5, 6 and 5 bits.
inline Pixel565 PackPixel565(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return static_cast<Pixel565>((red & 0xF8) << 8 | (green & 0xFC) << 3 | blue >> 3);
}

// A 16- or 32-bit stored value through its channel masks.
inline Pixel565 ConvertBitFieldPixel(const BitFieldScales& scales, std::uint32_t value) {
  return PackPixel565(ScaleChannel(scales.red, value), ScaleChannel(scales.green, value),
                      ScaleChannel(scales.blue, value));
}

// 5-5-5 to 5-6-5: red and green move up one bit, green gains a low bit of 0, as the
// bit-field conversion with the 5-5-5 masks would give.
inline Pixel565 Convert555Pixel(std::uint16_t value) {
  return static_cast<Pixel565>((value & 0x7FE0) << 1 | (value & 0x001F));
}

// The converters. source holds the pixel data from the first stored row on;
// header gives the rows' geometry. Each returns the number of pixels written. The
// row loops are the best this processor runs; the overloads taking a RowCode use at
// most that level (never more than the processor's), so that every level can be
// held to the scalar loops.

// Copies min(length, source size, destination bytes) bytes unchanged.
std::size_t CopyPixelBlock(const ByteReader& source, std::size_t length, PixelSpan destination);
// 16-bit 5-5-5 rows, each of the even width's pixels (an odd width's last column
// comes from the row's padding bytes).
std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination);
std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowCode code);
// 16-bit rows of any channel masks, with the scales computed once.
std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination);
std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination, RowCode code);
// 24-bit rows of blue, green, red bytes. The extra column of an odd width repeats
// the row's last pixel, so that scaling the even width shows no dark seam.
std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination);
std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowCode code);

// 32-bit rows of blue, green, red and an unused (or alpha) byte, and 32-bit rows of any
// channel masks. The extra column of an odd width repeats the row's last pixel.
std::size_t PackRgb32Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination);
std::size_t PackRgb32Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowCode code);
std::size_t ConvertWideBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                    PixelSpan destination);
std::size_t ConvertWideBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                    PixelSpan destination, RowCode code);

// The colour table in 5-6-5, by stored index: a pixel is one look-up. The indices
// past the entries the file holds (before its rows) are black.
struct Palette565 {
  Pixel565 colors[256] = {};
};
Palette565 MakePalette565(const BmpHeader& header, const ByteReader& entry);

// Every two 8-bit indices, read as one 16-bit value (the left one in the low byte), to
// both their colours (the left one in the low half), so that 8-bit rows look up two
// pixels at a time. 256 KiB, worth making only for a picture of kWorthwhilePixels or
// more; empty (Get() null) when made without a palette or when its memory cannot be
// had, and the rows then look colours up one at a time.
class ColorPairs {
 public:
  static constexpr std::uint64_t kWorthwhilePixels = 1u << 18;

  ColorPairs() = default;
  explicit ColorPairs(const Palette565& palette);

  const std::uint32_t* Get() const { return pairs_.get(); }

 private:
  static constexpr std::size_t kPairs = 1u << 16;
  std::unique_ptr<std::uint32_t[]> pairs_;
};

// Rows of 1, 2, 4 or 8 bits a pixel (header.bitCount), the leftmost pixel in a byte's
// most significant bits. The extra column of an odd width repeats the row's last pixel.
std::size_t ConvertPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                               PixelSpan destination);
std::size_t ConvertPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                               PixelSpan destination, RowCode code);

// A run-length stream of 8-bit (RLE8) or 4-bit (RLE4) indices, decoded into the rows
// that fit the destination, the first decoded row first. What the stream leaves out
// (skipped by a delta, or after an early end of line or of the bitmap, or after the
// end of the stream) is black; a run or literal past the row's end is cut there, and
// a delta or end of line past the last row ends the picture. Reads no byte past the
// source and allocates nothing; the work is bounded by the pixels and the stream's
// bytes. The extra column of an odd width repeats the row's last pixel.
std::size_t DecodeRunLengths(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                             PixelSpan destination);
std::size_t DecodeRunLengths(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                             PixelSpan destination, RowCode code);

// The source of a checked header's pixel rows inside its entry.
ByteReader PixelRowsOf(const BmpHeader& header, const ByteReader& entry);

// Fills the bitmap of the converted path: the 5-6-5 block copy of the image size,
// or the layout's conversion (with the colour table turned into 5-6-5 once); nothing
// for layouts that are not converted.
std::size_t ConvertBmpPixels(const BmpHeader& header, const ByteReader& entry, PixelSpan destination);

// Fills the bitmap of the raw path: 16-bit rows copied unconverted in one block,
// 24-bit rows packed as on the converted path.
std::size_t FillRawBmpPixels(const BmpHeader& header, const ByteReader& entry, PixelSpan destination);

}  // namespace zipgfx
