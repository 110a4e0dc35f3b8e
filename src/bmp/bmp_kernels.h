// The kernels of the BMP decoding: one table per vector instruction level of the
// functions that convert a row, fill a run, expand a literal and run through a
// run-length stream. Each level's file defines its table (bmp_rows_scalar.cpp,
// bmp_rows_sse2.cpp, bmp_rows_ssse3.cpp, bmp_rows_avx2.cpp, bmp_rows_avx512.cpp) and
// names in it, entry by entry, the kernel that runs at that level: its own, or where
// it has nothing of its own the level below's. The table of this processor's level is
// chosen once; the row converters (bmp_rows.h) and the run-length decoder take a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pixel565.h"
#include "base/processor_features.h"
#include "bmp/bmp_channels.h"
#include "bmp/bmp_palette.h"

namespace zipgfx {

// What the index kernels look colours up in, made once per image.
struct Palette4Tables {
  explicit Palette4Tables(const Palette565& palette) : bytes(palette), nibbles(SplitColorBytes<16>(palette)) {}
  ByteColors<4> bytes;    // a byte's two pixels, for the scalar kernel
  NibblePalette nibbles;  // for the byte shuffles
};

struct Palette8Tables {
  const Pixel565* colors = nullptr;      // the 256 colours
  const std::uint32_t* pairs = nullptr;  // ColorPairs, or null: colours one at a time
  SplitPalette split;                    // for the byte permutes
};

// The tables the run-length kernels look colours up in, made once per image.
struct RunLengthTables {
  const Pixel565* colors = nullptr;  // 256 entries
  RunColors runs;
  NibblePalette nibbles;  // RLE4 literals
  SplitPalette split;     // RLE8 literals through byte permutes
};

// width pixels of one row from in, its stored bytes, to out. A kernel reads only the
// bytes of those pixels and writes only those pixels, and gives exactly the scalar
// kernel's pixels.
using RowKernel = void (*)(const std::uint8_t* in, Pixel565* out, std::size_t width);
template <typename Tables>
using LookUpRowKernel = void (*)(const Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);

// count pixels of a run's colours (a RunColors word) at out, and nothing outside them.
using RunFillKernel = void (*)(std::uint32_t colors, Pixel565* out, std::size_t count);

// A literal's count pixels from its indices at in (8 bits each, or 4 bits, two a byte
// with the left one in the high half), into out. Reads no more than inBytes bytes,
// which hold at least count indices, and stores no more than room pixels, at least
// count: the pixels after count may hold colours that the next code replaces.
using LiteralKernel = void (*)(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes,
                               Pixel565* out, std::size_t count, std::size_t room);

// Runs (codes of a count of 1 to 255 and a value) and literals, one after the other
// from the start of stream (bytes long), into row (width pixels) from *x on; each
// moves *x on by its count, and the loop returns the bytes of stream it consumed. It
// stops before any other escape, before a code that would pass width, before a
// literal that the stream cuts, at the stream's end, and wherever else its level
// leaves the code to the decoder (the scalar level takes none). It may store pixels
// after the new *x, up to width, that the next code replaces or that the decoder
// clears when the row ends there.
using RunLoopKernel = std::size_t (*)(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes,
                                      Pixel565* row, std::size_t width, std::size_t* x);

struct RowKernels {
  const char* name;
  // The instructions the kernels use; and the level a processor needs to run them,
  // which differs only for a level a test build emulates with portable code.
  VectorLevel level;
  VectorLevel runsFrom;

  // Rows of 16-bit words (the even width's pixels) and of 24 and 32 bits a pixel.
  RowKernel convert555;
  LookUpRowKernel<BitFieldTables> convertBitFields16;
  LookUpRowKernel<BitFieldTables> convertBitFields32;
  RowKernel packRgb24;
  RowKernel packRgb32;
  // Rows of 4- and 8-bit indices. An 8-bit kernel that looks pixels up in pairs says
  // so, and is given the pairs for pictures large enough to pay for them.
  LookUpRowKernel<Palette4Tables> convertPalette4;
  LookUpRowKernel<Palette8Tables> convertPalette8;
  bool palette8TakesPairs;

  // Run-length streams.
  RunFillKernel fillRun;
  LiteralKernel expandLiteral8;
  LiteralKernel expandLiteral4;
  RunLoopKernel expandRuns8;
  RunLoopKernel expandRuns4;
};

// The tables of this build's levels, the scalar one first and the others in ascending
// order, whether this processor runs them or not (the vector levels exist on x86 only).
struct RowKernelTableList {
  const RowKernels* const* tables;
  std::size_t count;
  const RowKernels* const* begin() const { return tables; }
  const RowKernels* const* end() const { return tables + count; }
};
RowKernelTableList RowKernelTables();

// The table of the highest level of this build at or below level.
const RowKernels& RowKernelsOf(VectorLevel level);

// The table of this processor's level, chosen on first use.
const RowKernels& RowKernelsOfThisProcessor();

// Whether this processor runs a table's kernels: every level up to its own, and in a
// test build a level it emulates.
bool RunsOnThisProcessor(const RowKernels& kernels);

}  // namespace zipgfx
