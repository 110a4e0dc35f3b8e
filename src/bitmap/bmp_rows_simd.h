// Vector versions of the row loops of bmp_convert.cpp. Each converts the leading
// pixels of one row in whole vectors, reads and writes only those pixels' bytes, and
// returns how many it converted; the caller converts the rest with the scalar loop.
// Every one gives exactly the scalar loop's pixels. Which ones may run is decided once
// per processor (RowCodeOfProcessor); on other architectures there are none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/pixel565.h"

namespace zipgfx {

// The instruction sets the row loops come in, in ascending order: a level implies
// every level below it.
enum class RowCode : std::uint8_t { kScalar, kSse2, kSsse3, kAvx2 };

// The best level this processor (and its operating system, for the AVX registers)
// runs; kScalar on processors without SSE2 and on other architectures.
RowCode RowCodeOfProcessor();
const char* DescribeRowCode(RowCode code);

// A 16-bit bit-field layout rewritten for 16-bit lanes. Each channel's part of the
// 5-6-5 result is (value & keep) shifted by a fixed count, where keep holds only the
// bits of the channel mask that land inside the channel's 5-6-5 field: that is the
// scalar ((value & mask) >> shift << widen >> narrow) & 0xFF, cut to the field's top
// bits and moved there, in one step. The shift is a multiplication: the low half of
// value * 2^n for a shift up, the high half of value * 2^(16-n) for a shift down, so
// that each lane's count costs one instruction.
struct LaneChannel {
  std::uint16_t keep = 0;
  std::uint16_t factor = 0;  // 2^n up, 2^(16-n) down; 0 when keep is 0
  bool up = true;
};

struct BitFieldLanes {
  LaneChannel red;
  LaneChannel green;
  LaneChannel blue;
};

// A 32-bit bit-field layout rewritten for 32-bit lanes, each channel's part of the
// 5-6-5 result placed in the lane's high 16 bits: (value & keep) << left >> right,
// one of the two counts 0. keep holds only the mask bits that land inside the
// channel's field, as for BitFieldLanes. An arithmetic shift down by 16 then gives
// each lane a signed 16-bit value that a saturating pack keeps exactly.
struct WideLaneChannel {
  std::uint32_t keep = 0;
  std::uint32_t left = 0;
  std::uint32_t right = 0;
};

struct WideBitFieldLanes {
  WideLaneChannel red;
  WideLaneChannel green;
  WideLaneChannel blue;
};

// The first 16 colours of a palette split into their low and high bytes, for byte
// shuffles that look up 16 or 32 pixels at once.
struct NibblePalette {
  std::uint8_t low[16] = {};
  std::uint8_t high[16] = {};
};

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
