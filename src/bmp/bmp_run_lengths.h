// The run-length streams of RLE8 and RLE4 entries, decoded into 5-6-5 rows by one
// state machine and the run-length kernels of a table. With the scalar table it is
// the reference that the vector kernels for runs and literals are held to.
#pragma once

#include <cstddef>

#include "base/byte_reader.h"
#include "base/pixel565.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_palette.h"

namespace zipgfx {

// A run-length stream of 8-bit (RLE8) or 4-bit (RLE4) indices, decoded into the rows
// that fit the destination, the first decoded row first. What the stream leaves out
// (skipped by a delta, or after an early end of line or of the bitmap, or after the
// end of the stream) is black; a run or literal past the row's end is cut there, and
// a delta or end of line past the last row ends the picture. Reads no byte past the
// source and allocates nothing; the work is bounded by the pixels and the stream's
// bytes. The extra column of an odd width repeats the row's last pixel.
std::size_t DecodeRunLengths(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                             PixelSpan destination, const RowKernels& kernels);

}  // namespace zipgfx
