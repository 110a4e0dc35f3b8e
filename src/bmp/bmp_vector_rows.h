// Vector versions of the row loops of bmp_rows.cpp and bmp_run_lengths.cpp, one file
// of them per instruction set (bmp_rows_sse2.cpp, bmp_rows_ssse3.cpp,
// bmp_rows_avx2.cpp, bmp_rows_avx512.cpp). Each row function converts the leading
// pixels of one row in whole vectors, reads and writes only those pixels' bytes, and
// returns how many it converted; the caller converts the rest with the scalar loop.
// The run-length functions say below what they read and write. Every one gives
// exactly the scalar loop's pixels. Which ones may run is decided once per processor
// (RowCodeOfProcessor); on other architectures they convert nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pixel565.h"
#include "bmp/bmp_channels.h"
#include "bmp/bmp_palette.h"
#include "bmp/bmp_row_code.h"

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

// 8-bit indices, 64 a step, through byte permutes of the split palette.
std::size_t ConvertPalette8RowAvx512(const SplitPalette& palette, const std::uint8_t* in, Pixel565* out,
                                     std::size_t width);

// The tables the run-length loops look colours up in, made once per image.
struct RunLengthTables {
  unsigned bits = 8;                 // per index: 8 (RLE8) or 4 (RLE4)
  const Pixel565* colors = nullptr;  // 256 entries
  RunColors runs;
  NibblePalette nibbles;  // RLE4 literals
  SplitPalette split;     // RLE8 literals of the AVX-512 level
};

// Runs (codes of a count of 1 to 255 and a value) and literals, one after the other
// from the start of stream (bytes long), into row (width pixels) from *x on; each moves
// *x on by its count. A run of 1 to 8 pixels stores a whole vector of 8 (four such
// codes are taken at a time), as does, after a first literal, an RLE8 literal of 3 to 8
// pixels whose 8 bytes the stream holds, so that pixels after the new *x may hold
// colours that the next code replaces, or that the caller clears when the row ends
// there; a longer run stores exactly its pixels. A literal goes through the level's
// literal loop below (RLE4 ones in the AVX2 and AVX-512 loops only: they need SSSE3),
// whole with its padding. Stops
// before any other escape, before a run or literal that would pass width (a run of 1 to
// 8 also when its vector would), before a literal that the stream cuts, and at the
// stream's end; returns the bytes of stream it consumed. tables.bits tells RLE8 from
// RLE4.
std::size_t ExpandRunsSse2(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes, Pixel565* row,
                           std::size_t width, std::size_t* x);
std::size_t ExpandRunsAvx2(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes, Pixel565* row,
                           std::size_t width, std::size_t* x);
std::size_t ExpandRunsAvx512(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes,
                             Pixel565* row, std::size_t width, std::size_t* x);

// count pixels of a run's colours (a RunColors word) at out, and nothing outside them:
// vectors that overlap where count is no multiple of theirs, single pixels below 8.
void FillRunSse2(std::uint32_t colors, Pixel565* out, std::size_t count);
void FillRunAvx2(std::uint32_t colors, Pixel565* out, std::size_t count);
void FillRunAvx512(std::uint32_t colors, Pixel565* out, std::size_t count);

// A literal's count pixels from its indices at in (8 bits each, or 4 bits, two a byte
// with the left one in the high half), into out. Reads no more than inBytes bytes,
// which hold at least count indices, and stores no more than room pixels, at least
// count: the pixels after count may hold colours that the next code replaces.
void ExpandLiteral8Sse2(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                        std::size_t count, std::size_t room);
void ExpandLiteral8Avx512(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                          std::size_t count, std::size_t room);
void ExpandLiteral4Ssse3(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                         std::size_t count, std::size_t room);

}  // namespace zipgfx
