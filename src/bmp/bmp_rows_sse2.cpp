// The SSE2 level of the vector rows: 16-bit, 32-bit and 8-bit index rows, and the
// runs and RLE8 literals of run-length streams.
#include "bmp/bmp_rows_x86.h"

namespace zipgfx {

#ifdef ZIPGFX_X86_ROWS

// 5-5-5: (value & 0x7FE0) << 1 | (value & 0x001F) in every lane; the loads are
// little-endian as the stored words are.
ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t Convert555RowSse2(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  const __m128i redGreen = Splat128(0x7FE0), blue = Splat128(0x001F);
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i value = Load128(in + 2 * x);
    Store128(out + x, _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, redGreen), 1), _mm_and_si128(value, blue)));
  }
  return x;
}

namespace {

// Whether a channel moves up or down is a property of the image, so each direction
// set (bit 0 red, 1 green, 2 blue) has its own loop, picked once per row, and the
// loop does one multiplication per channel.
template <bool kUp>
ZIPGFX_SSE2 inline __m128i MoveChannel128(__m128i value, __m128i keep, __m128i factor) {
  const __m128i bits = _mm_and_si128(value, keep);
  return kUp ? _mm_mullo_epi16(bits, factor) : _mm_mulhi_epu16(bits, factor);
}

template <unsigned kUp>
ZIPGFX_SSE2 std::size_t BitFieldRowSse2(const BitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                        std::size_t width) {
  const __m128i redKeep = Splat128(lanes.red.keep), redFactor = Splat128(lanes.red.factor);
  const __m128i greenKeep = Splat128(lanes.green.keep), greenFactor = Splat128(lanes.green.factor);
  const __m128i blueKeep = Splat128(lanes.blue.keep), blueFactor = Splat128(lanes.blue.factor);
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i value = Load128(in + 2 * x);
    const __m128i red = MoveChannel128<(kUp & 1) != 0>(value, redKeep, redFactor);
    const __m128i green = MoveChannel128<(kUp & 2) != 0>(value, greenKeep, greenFactor);
    const __m128i blue = MoveChannel128<(kUp & 4) != 0>(value, blueKeep, blueFactor);
    Store128(out + x, _mm_or_si128(_mm_or_si128(red, green), blue));
  }
  return x;
}

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ConvertBitFieldRowSse2(const BitFieldLanes& lanes, const std::uint8_t* in,
                                                                  Pixel565* out, std::size_t width) {
  static const BitFieldRow kRows[8] = {BitFieldRowSse2<0>, BitFieldRowSse2<1>, BitFieldRowSse2<2>, BitFieldRowSse2<3>,
                                       BitFieldRowSse2<4>, BitFieldRowSse2<5>, BitFieldRowSse2<6>, BitFieldRowSse2<7>};
  return kRows[DirectionsOf(lanes)](lanes, in, out, width);
}

// 32-bit: each lane's red, green and blue fields are moved into the lane's high 16
// bits, so that an arithmetic shift down by 16 leaves a signed 16-bit value that the
// saturating pack keeps exactly (SSE2 has no unsigned 32-bit pack).
namespace {

// A row of 32-bit values, eight (SSE2) or sixteen (AVX2) at a time; Lanes turns the
// values of a vector into their pixels, each in its lane's low 16 bits.
template <typename Lanes>
ZIPGFX_SSE2 inline std::size_t WideRowSse2(const Lanes& lanes, const std::uint8_t* in, Pixel565* out,
                                           std::size_t width) {
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    Store128(out + x, _mm_packs_epi32(lanes(Load128(in + 4 * x)), lanes(Load128(in + 4 * x + 16))));
  }
  return x;
}

// Any masks: each channel is masked to its kept bits and moved by its two counts (the
// shift counts in a register, as the instructions take them).
struct WideChannel128 {
  __m128i keep, left, right;
  ZIPGFX_SSE2 __m128i Move(__m128i value) const {
    return _mm_srl_epi32(_mm_sll_epi32(_mm_and_si128(value, keep), left), right);
  }
};

struct WideFieldLanes128 {
  WideChannel128 red, green, blue;
  ZIPGFX_SSE2 explicit WideFieldLanes128(const WideBitFieldLanes& lanes)
      : red(ChannelOf(lanes.red)), green(ChannelOf(lanes.green)), blue(ChannelOf(lanes.blue)) {}
  ZIPGFX_SSE2 static WideChannel128 ChannelOf(const WideLaneChannel& channel) {
    return {Splat128x32(channel.keep), ShiftCount(channel.left), ShiftCount(channel.right)};
  }
  ZIPGFX_SSE2 __m128i operator()(__m128i value) const {
    return _mm_srai_epi32(_mm_or_si128(_mm_or_si128(red.Move(value), green.Move(value)), blue.Move(value)), 16);
  }
};

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t PackRgb32RowSse2(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  return WideRowSse2(Rgb32Lanes(), in, out, width);
}

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ConvertWideBitFieldRowSse2(const WideBitFieldLanes& lanes,
                                                                      const std::uint8_t* in, Pixel565* out,
                                                                      std::size_t width) {
  return WideRowSse2(WideFieldLanes128(lanes), in, out, width);
}

// 8-bit indices: no vector instruction up to AVX2 looks up 256 entries (and this
// processor family's gathers are slower than plain loads), so each colour is loaded
// on its own. Inserting the loads into vectors that are stored whole saves the 16-bit
// stores of the scalar loop, and taking the indices out of 64-bit loads saves its
// byte loads.
namespace {

// Two pixels a look-up: every 16-bit pair of index bytes finds both colours in one
// 32-bit entry, and four entries make a vector with three unpacks, where the colours
// of single indices would each cost an insert.
ZIPGFX_SSE2 inline __m128i LookUpPair(const std::uint32_t* pairs, std::uint64_t indices, int pair) {
  return _mm_cvtsi32_si128(static_cast<int>(pairs[indices >> (16 * pair) & 0xFFFF]));
}

ZIPGFX_SSE2 inline __m128i LookUpEightByPairs(const std::uint32_t* pairs, const std::uint8_t* in) {
  std::uint64_t indices;
  std::memcpy(&indices, in, sizeof indices);
  const __m128i low = _mm_unpacklo_epi32(LookUpPair(pairs, indices, 0), LookUpPair(pairs, indices, 1));
  const __m128i high = _mm_unpacklo_epi32(LookUpPair(pairs, indices, 2), LookUpPair(pairs, indices, 3));
  return _mm_unpacklo_epi64(low, high);
}

// Sixteen pixels a step, as two vectors of eight, so that the look-ups of one wait
// on the other's loads less.
template <typename Table, __m128i (*kLookUpEight)(const Table*, const std::uint8_t*)>
ZIPGFX_SSE2 inline std::size_t ConvertIndexRow(const Table* table, const std::uint8_t* in, Pixel565* out,
                                               std::size_t width) {
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i first = kLookUpEight(table, in + x);
    const __m128i second = kLookUpEight(table, in + x + 8);
    Store128(out + x, first);
    Store128(out + x + 8, second);
  }
  return x;
}

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ConvertPalette8RowSse2(const Pixel565* colors, const std::uint8_t* in,
                                                                  Pixel565* out, std::size_t width) {
  return ConvertIndexRow<Pixel565, LookUpEight>(colors, in, out, width);
}

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ConvertPalette8PairsRowSse2(const std::uint32_t* pairs,
                                                                       const std::uint8_t* in, Pixel565* out,
                                                                       std::size_t width) {
  return ConvertIndexRow<std::uint32_t, LookUpEightByPairs>(pairs, in, out, width);
}

// Runs: vectors of 8 pixels (see FillLongRun).
ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK void FillRunSse2(std::uint32_t colors, Pixel565* out, std::size_t count) {
  FillRun<8>(colors, out, count);
}

namespace {

// The short-run loop in a function of its own, compiled for this level.
template <unsigned kBits, bool kLiterals>
ZIPGFX_SSE2 __attribute__((noinline)) std::size_t ShortRunsSse2(const RunLengthTables& tables,
                                                                const std::uint8_t* stream, std::size_t bytes,
                                                                Pixel565* row, std::size_t width, std::size_t* x) {
  return ExpandShortRuns<kBits, kLiterals>(tables, stream, bytes, row, width, x);
}

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ExpandRunsSse2(const RunLengthTables& tables, const std::uint8_t* stream,
                                                          std::size_t bytes, Pixel565* row, std::size_t width,
                                                          std::size_t* x) {
  return tables.bits == 8 ? ExpandRuns<8, 8, ShortRunsSse2<8, false>, ShortRunsSse2<8, true>, ExpandLiteral8Sse2>(
                                tables, stream, bytes, row, width, x)
                          : ExpandRuns<4, 8, ShortRunsSse2<4, false>, ShortRunsSse2<4, false>, nullptr>(
                                tables, stream, bytes, row, width, x);
}

// RLE8 literals through the look-up of the 8-bit rows, eight pixels a vector; the
// last vector may reach past the literal where the stream and the row have room for
// it, and the pixels of a shorter end are looked up one at a time.
ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK void ExpandLiteral8Sse2(const RunLengthTables& tables, const std::uint8_t* in,
                                                       std::size_t inBytes, Pixel565* out, std::size_t count,
                                                       std::size_t room) {
  const Pixel565* colors = tables.colors;
  std::size_t i = 0;
  for (; i < count && inBytes - i >= 8 && room - i >= 8; i += 8) Store128(out + i, LookUpEight(colors, in + i));
  for (; i < count; ++i) out[i] = colors[in[i]];
}

#else  // no vector code on this architecture: the callers keep to the scalar loops

std::size_t Convert555RowSse2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertBitFieldRowSse2(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb32RowSse2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertWideBitFieldRowSse2(const WideBitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) {
  return 0;
}
std::size_t ConvertPalette8RowSse2(const Pixel565*, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertPalette8PairsRowSse2(const std::uint32_t*, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ExpandRunsSse2(const RunLengthTables&, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                           std::size_t*) {
  return 0;
}
void FillRunSse2(std::uint32_t, Pixel565*, std::size_t) {}
void ExpandLiteral8Sse2(const RunLengthTables&, const std::uint8_t*, std::size_t, Pixel565*, std::size_t, std::size_t) {
}

#endif

}  // namespace zipgfx
