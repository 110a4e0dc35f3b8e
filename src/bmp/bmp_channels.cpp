#include "bmp/bmp_channels.h"

namespace zipgfx {
namespace {

int CountSetBits(std::uint32_t value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

int LowestSetBit(std::uint32_t value) {
  int index = 0;
  while ((value & 1) == 0) {
    value >>= 1;
    ++index;
  }
  return index;
}

}  // namespace

ChannelScale MakeChannelScale(std::uint32_t mask) {
  ChannelScale channel;
  channel.mask = mask;
  if (mask == 0) return channel;
  const int bits = CountSetBits(mask);
  channel.shift = static_cast<std::uint8_t>(LowestSetBit(mask));
  channel.widen = static_cast<std::uint8_t>(bits < 8 ? 8 - bits : 0);
  channel.narrow = static_cast<std::uint8_t>(bits > 8 ? bits - 8 : 0);
  return channel;
}

BitFieldScales MakeBitFieldScales(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
  return BitFieldScales{MakeChannelScale(redMask), MakeChannelScale(greenMask), MakeChannelScale(blueMask)};
}

namespace {

// A scalar channel's byte bit k is bit k + shift + narrow - widen of the masked
// value (no bit is lost below shift: the mask has none there), and the 5-6-5 field
// of fieldBits bits at fieldLowBit takes the byte's top fieldBits bits. So value bit p
// lands on bit p + move, and the returned keep is the mask's bits (of the value's
// valueBits) that land inside the field. A bit that the scalar widening pushes past
// 32 bits would land at 32 or above, so it is not kept either.
std::uint32_t BitsLandingInField(const ChannelScale& channel, int fieldLowBit, int fieldBits, int valueBits,
                                 int* move) {
  *move = fieldLowBit - (8 - fieldBits) + channel.widen - channel.shift - channel.narrow;
  std::uint32_t keep = 0;
  for (int bit = 0; bit < valueBits; ++bit) {
    const int landing = bit + *move;
    if ((channel.mask >> bit & 1) != 0 && landing >= fieldLowBit && landing < fieldLowBit + fieldBits) {
      keep |= 1u << bit;
    }
  }
  return keep;
}

LaneChannel MakeLaneChannel(const ChannelScale& channel, int fieldLowBit, int fieldBits) {
  int move = 0;
  LaneChannel lane;
  lane.keep = static_cast<std::uint16_t>(BitsLandingInField(channel, fieldLowBit, fieldBits, 16, &move));
  // A non-empty keep has bits of 0..15 landing on bits of 0..15: |move| <= 15.
  if (lane.keep == 0) return lane;
  lane.up = move >= 0;
  lane.factor = static_cast<std::uint16_t>(lane.up ? 1u << move : 1u << (16 + move));
  return lane;
}

// The field in the lane's high 16 bits: a non-empty keep has bits of 0..31 landing on
// 16..31, so the move lies within -15..31.
WideLaneChannel MakeWideLaneChannel(const ChannelScale& channel, int fieldLowBit, int fieldBits) {
  int move = 0;
  WideLaneChannel lane;
  lane.keep = BitsLandingInField(channel, fieldLowBit + 16, fieldBits, 32, &move);
  if (lane.keep == 0) return lane;
  lane.left = static_cast<std::uint32_t>(move > 0 ? move : 0);
  lane.right = static_cast<std::uint32_t>(move < 0 ? -move : 0);
  return lane;
}

}  // namespace

BitFieldTables MakeBitFieldTables(const BitFieldScales& scales) {
  BitFieldTables tables;
  tables.scales = scales;
  tables.lanes = {MakeLaneChannel(scales.red, 11, 5), MakeLaneChannel(scales.green, 5, 6),
                  MakeLaneChannel(scales.blue, 0, 5)};
  tables.wideLanes = {MakeWideLaneChannel(scales.red, 11, 5), MakeWideLaneChannel(scales.green, 5, 6),
                      MakeWideLaneChannel(scales.blue, 0, 5)};
  return tables;
}

}  // namespace zipgfx
