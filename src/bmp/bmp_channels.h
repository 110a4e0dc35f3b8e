// One stored pixel's channels into a 5-6-5 pixel: the packing of 8-bit channels,
// the 5-5-5 shift, and the channel masks of bit-field layouts, as scalar scales and
// as the lanes the vector rows use.
#pragma once

#include <cstdint>

#include "base/pixel565.h"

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

// A bit-field layout in every form the kernels of the levels take it, made once per
// image: the scalar scales, and the same scales for the vector rows of 16-bit values
// (see BitFieldLanes) and of 32-bit ones (see WideBitFieldLanes).
struct BitFieldTables {
  BitFieldScales scales;
  BitFieldLanes lanes;
  WideBitFieldLanes wideLanes;
};
BitFieldTables MakeBitFieldTables(const BitFieldScales& scales);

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

}  // namespace zipgfx
