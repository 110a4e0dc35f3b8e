// The pixels of a checked BMP entry, by its layout: the bitmap of the converted path
// and that of the raw path, each filled through the row conversions and the
// run-length decoder.
#pragma once

#include <cstddef>

#include "base/byte_reader.h"
#include "base/pixel565.h"
#include "bmp/bmp_header.h"

namespace zipgfx {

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
