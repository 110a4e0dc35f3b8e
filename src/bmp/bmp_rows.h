// The conversions of stored BMP rows into 5-6-5 pixels, one per layout, free of any
// graphics call so that they run (and are checked) anywhere. Each takes the entry's
// pixel data as a bounds-checked source, the bitmap's memory as a destination span
// and the table of kernels to convert the rows with, and converts only the rows that
// lie wholly inside both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_reader.h"
#include "base/pixel565.h"
#include "bmp/bmp_channels.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_palette.h"

namespace zipgfx {

// The converters. source holds the pixel data from the first stored row on;
// header gives the rows' geometry. Each returns the number of pixels written.

// Copies min(length, source size, destination bytes) bytes unchanged.
std::size_t CopyPixelBlock(const ByteReader& source, std::size_t length, PixelSpan destination);
// 16-bit 5-5-5 rows, each of the even width's pixels (an odd width's last column
// comes from the row's padding bytes).
std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                           const RowKernels& kernels);
// 16-bit rows of any channel masks, with the scales computed once.
std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination, const RowKernels& kernels);
// 24-bit rows of blue, green, red bytes. The extra column of an odd width repeats
// the row's last pixel, so that scaling the even width shows no dark seam.
std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                          const RowKernels& kernels);

// 32-bit rows of blue, green, red and an unused (or alpha) byte, and 32-bit rows of any
// channel masks. The extra column of an odd width repeats the row's last pixel.
std::size_t PackRgb32Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                          const RowKernels& kernels);
std::size_t ConvertWideBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                    PixelSpan destination, const RowKernels& kernels);

// Rows of 1, 2, 4 or 8 bits a pixel (header.bitCount), the leftmost pixel in a byte's
// most significant bits. The extra column of an odd width repeats the row's last pixel.
std::size_t ConvertPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                               PixelSpan destination, const RowKernels& kernels);

// The extra column of an odd width repeats the row's last pixel, so that scaling the
// even width shows no dark seam.
inline void RepeatLastColumn(Pixel565* row, std::uint32_t width, std::uint32_t evenWidth) {
  if (evenWidth > width) row[width] = row[width - 1];
}

}  // namespace zipgfx
