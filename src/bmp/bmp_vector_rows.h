// Vector versions of the row loops of bmp_rows.cpp and bmp_run_lengths.cpp, one file
// of them per instruction set (bmp_rows_sse2.cpp, bmp_rows_ssse3.cpp,
// bmp_rows_avx2.cpp). Each converts the leading pixels of one row in whole vectors,
// reads and writes only those pixels' bytes, and returns how many it converted; the
// caller converts the rest with the scalar loop. Every one gives exactly the scalar
// loop's pixels. Which ones may run is decided once per processor
// (RowCodeOfProcessor); on other architectures they convert nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bmp/bmp_channels.h"
#include "bmp/bmp_palette.h"
#include "bmp/bmp_row_code.h"
#include "gdi/pixel565.h"

namespace zipgfx {

// in holds 2 * width bytes, out width pixels.
std::size_t Convert555RowSse2(const std::uint8_t* in, Pixel565* out, std::size_t width);
std::size_t Convert555RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width);
std::size_t ConvertBitFieldRowSse2(const BitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                   std::size_t width);
std::size_t ConvertBitFieldRowAvx2(const BitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                   std::size_t width);
// in holds 3 * width bytes, out width pixels.
std::size_t PackRgb24RowSsse3(const std::uint8_t* in, Pixel565* out, std::size_t width);
std::size_t PackRgb24RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width);
// in holds 4 * width bytes, out width pixels.
std::size_t PackRgb32RowSse2(const std::uint8_t* in, Pixel565* out, std::size_t width);
std::size_t PackRgb32RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width);
std::size_t ConvertWideBitFieldRowSse2(const WideBitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                       std::size_t width);
std::size_t ConvertWideBitFieldRowAvx2(const WideBitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                       std::size_t width);
// in holds width 4-bit indices, two to a byte with the left one in the high half (an
// odd width's last byte holds one); out width pixels. Only whole bytes are read.
std::size_t ConvertPalette4RowSsse3(const NibblePalette& palette, const std::uint8_t* in, Pixel565* out,
                                    std::size_t width);
std::size_t ConvertPalette4RowAvx2(const NibblePalette& palette, const std::uint8_t* in, Pixel565* out,
                                   std::size_t width);
// in holds width 8-bit indices into colors (256 entries), out width pixels.
std::size_t ConvertPalette8RowSse2(const Pixel565* colors, const std::uint8_t* in, Pixel565* out, std::size_t width);
// The same rows through a table of colour pairs (see ColorPairs), two pixels a look-up.
std::size_t ConvertPalette8PairsRowSse2(const std::uint32_t* pairs, const std::uint8_t* in, Pixel565* out,
                                        std::size_t width);

// RLE8 runs of 1 to 8 pixels, one after the other from the start of stream (bytes
// long), into row (width pixels) from *x on. Each run stores its colour (from colors,
// 256 entries) as a whole vector of 8 pixels and moves *x on by its count, so that up
// to 7 pixels after the new *x hold colours that the next code replaces, or that the
// caller clears when the row ends there. Stops before the first code that is not such
// a run (an escape, a longer run), before a vector that would pass width, and at the
// stream's end; returns the bytes of stream it consumed.
std::size_t ExpandShortRle8RunsSse2(const Pixel565* colors, const std::uint8_t* stream, std::size_t bytes,
                                    Pixel565* row, std::size_t width, std::size_t* x);
std::size_t ExpandShortRle8RunsAvx2(const Pixel565* colors, const std::uint8_t* stream, std::size_t bytes,
                                    Pixel565* row, std::size_t width, std::size_t* x);

}  // namespace zipgfx
