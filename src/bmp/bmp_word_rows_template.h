// The kernels of 16- and 32-bit words that the SSE2 and AVX2 levels compile from this
// one source, each over its own vectors: 5-5-5, 16- and 32-bit bit fields, and 32-bit
// BI_RGB rows. A level file includes it once, inside namespace zipgfx, after it has
// defined ZIPGFX_LEVEL (the level's target attribute), ZIPGFX_LEVEL_KERNEL(name) (the
// name of a kernel at the level) and, in an unnamed namespace, LevelVector (its
// vectors: Vector128 or Vector256 of bmp_rows_x86.h). Each kernel converts the row's
// leading pixels in whole vectors and the rest with the scalar kernel. (No include
// guard: each level compiles it anew.)

namespace {

using V = LevelVector;

// Whether a channel moves up or down is a property of the image, so each direction
// set (bit 0 red, 1 green, 2 blue) has its own loop, picked once per row, and the
// loop does one multiplication per channel.
template <bool kUp>
ZIPGFX_LEVEL inline V::Type MoveChannel(V::Type value, V::Type keep, V::Type factor) {
  const V::Type bits = V::And(value, keep);
  return kUp ? V::MultiplyLow16(bits, factor) : V::MultiplyHigh16(bits, factor);
}

template <unsigned kUp>
ZIPGFX_LEVEL std::size_t BitFields16Row(const BitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                        std::size_t width) {
  const V::Type redKeep = V::Splat16(lanes.red.keep), redFactor = V::Splat16(lanes.red.factor);
  const V::Type greenKeep = V::Splat16(lanes.green.keep), greenFactor = V::Splat16(lanes.green.factor);
  const V::Type blueKeep = V::Splat16(lanes.blue.keep), blueFactor = V::Splat16(lanes.blue.factor);
  std::size_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    const V::Type value = V::Load(in + 2 * x);
    const V::Type red = MoveChannel<(kUp & 1) != 0>(value, redKeep, redFactor);
    const V::Type green = MoveChannel<(kUp & 2) != 0>(value, greenKeep, greenFactor);
    const V::Type blue = MoveChannel<(kUp & 4) != 0>(value, blueKeep, blueFactor);
    V::Store(out + x, V::Or(V::Or(red, green), blue));
  }
  return x;
}

// 32-bit: each lane's red, green and blue fields are moved into the lane's high 16
// bits, so that an arithmetic shift down by 16 leaves a signed 16-bit value that the
// saturating pack keeps exactly. Lanes turns the values of a vector into their pixels,
// each in its lane's low 16 bits; two vectors of values make one of pixels.
template <typename Lanes>
ZIPGFX_LEVEL inline std::size_t WordRow32(const Lanes& lanes, const std::uint8_t* in, Pixel565* out,
                                          std::size_t width) {
  std::size_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    V::Store(out + x, V::Pack32(lanes(V::Load(in + 4 * x)), lanes(V::Load(in + 4 * x + V::kBytes))));
  }
  return x;
}

// Blue, green, red bytes: red's top 5 bits (19-23) to 27-31, green's top 6 (10-15)
// to 21-26, blue's top 5 (3-7) to 16-20.
struct Rgb32Lanes {
  ZIPGFX_LEVEL V::Type operator()(V::Type value) const {
    const V::Type red = V::And(V::ShiftLeft32(value, 8), V::Splat32(0xF8000000));
    const V::Type green = V::And(V::ShiftLeft32(value, 11), V::Splat32(0x07E00000));
    const V::Type blue = V::And(V::ShiftLeft32(value, 13), V::Splat32(0x001F0000));
    return V::ShiftRightSigned32(V::Or(V::Or(red, green), blue), 16);
  }
};

// Any masks: each channel is masked to its kept bits and moved by its two counts (the
// shift counts in a register, as the instructions take them).
struct WideChannel {
  V::Type keep;
  __m128i left, right;
  ZIPGFX_LEVEL V::Type Move(V::Type value) const {
    return V::ShiftRight32(V::ShiftLeft32(V::And(value, keep), left), right);
  }
};

struct WideFieldLanes {
  WideChannel red, green, blue;
  ZIPGFX_LEVEL explicit WideFieldLanes(const WideBitFieldLanes& lanes)
      : red(ChannelOf(lanes.red)), green(ChannelOf(lanes.green)), blue(ChannelOf(lanes.blue)) {}
  ZIPGFX_LEVEL static WideChannel ChannelOf(const WideLaneChannel& channel) {
    return {V::Splat32(channel.keep), ShiftCount(channel.left), ShiftCount(channel.right)};
  }
  ZIPGFX_LEVEL V::Type operator()(V::Type value) const {
    return V::ShiftRightSigned32(V::Or(V::Or(red.Move(value), green.Move(value)), blue.Move(value)), 16);
  }
};

}  // namespace

// 5-5-5: (value & 0x7FE0) << 1 | (value & 0x001F) in every lane; the loads are
// little-endian as the stored words are.
ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK void ZIPGFX_LEVEL_KERNEL(Convert555Row)(const std::uint8_t* in, Pixel565* out,
                                                                        std::size_t width) {
  const V::Type redGreen = V::Splat16(0x7FE0), blue = V::Splat16(0x001F);
  std::size_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    const V::Type value = V::Load(in + 2 * x);
    V::Store(out + x, V::Or(V::ShiftLeft16(V::And(value, redGreen), 1), V::And(value, blue)));
  }
  if (x < width) Convert555RowScalar(in + 2 * x, out + x, width - x);
}

ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK void ZIPGFX_LEVEL_KERNEL(ConvertBitFields16Row)(const BitFieldTables& fields,
                                                                                const std::uint8_t* in, Pixel565* out,
                                                                                std::size_t width) {
  using Row = std::size_t (*)(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t);
  static const Row kRows[8] = {BitFields16Row<0>, BitFields16Row<1>, BitFields16Row<2>, BitFields16Row<3>,
                               BitFields16Row<4>, BitFields16Row<5>, BitFields16Row<6>, BitFields16Row<7>};
  const std::size_t x = kRows[DirectionsOf(fields.lanes)](fields.lanes, in, out, width);
  if (x < width) ConvertBitFields16RowScalar(fields, in + 2 * x, out + x, width - x);
}

ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK void ZIPGFX_LEVEL_KERNEL(PackRgb32Row)(const std::uint8_t* in, Pixel565* out,
                                                                       std::size_t width) {
  const std::size_t x = WordRow32(Rgb32Lanes(), in, out, width);
  if (x < width) PackRgb32RowScalar(in + 4 * x, out + x, width - x);
}

ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK void ZIPGFX_LEVEL_KERNEL(ConvertBitFields32Row)(const BitFieldTables& fields,
                                                                                const std::uint8_t* in, Pixel565* out,
                                                                                std::size_t width) {
  const std::size_t x = WordRow32(WideFieldLanes(fields.wideLanes), in, out, width);
  if (x < width) ConvertBitFields32RowScalar(fields, in + 4 * x, out + x, width - x);
}
