// The AVX2 level of the vector rows: the SSE2 and SSSE3 loops over 256-bit vectors.
#include "bmp/bmp_rows_x86.h"

namespace zipgfx {

#ifdef ZIPGFX_X86_ROWS

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t Convert555RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  const __m256i redGreen = Splat256(0x7FE0), blue = Splat256(0x001F);
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i value = Load256(in + 2 * x);
    Store256(out + x,
             _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(value, redGreen), 1), _mm256_and_si256(value, blue)));
  }
  return x;
}

namespace {

template <bool kUp>
ZIPGFX_AVX2 inline __m256i MoveChannel256(__m256i value, __m256i keep, __m256i factor) {
  const __m256i bits = _mm256_and_si256(value, keep);
  return kUp ? _mm256_mullo_epi16(bits, factor) : _mm256_mulhi_epu16(bits, factor);
}

template <unsigned kUp>
ZIPGFX_AVX2 std::size_t BitFieldRowAvx2(const BitFieldLanes& lanes, const std::uint8_t* in, Pixel565* out,
                                        std::size_t width) {
  const __m256i redKeep = Splat256(lanes.red.keep), redFactor = Splat256(lanes.red.factor);
  const __m256i greenKeep = Splat256(lanes.green.keep), greenFactor = Splat256(lanes.green.factor);
  const __m256i blueKeep = Splat256(lanes.blue.keep), blueFactor = Splat256(lanes.blue.factor);
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i value = Load256(in + 2 * x);
    const __m256i red = MoveChannel256<(kUp & 1) != 0>(value, redKeep, redFactor);
    const __m256i green = MoveChannel256<(kUp & 2) != 0>(value, greenKeep, greenFactor);
    const __m256i blue = MoveChannel256<(kUp & 4) != 0>(value, blueKeep, blueFactor);
    Store256(out + x, _mm256_or_si256(_mm256_or_si256(red, green), blue));
  }
  return x;
}

}  // namespace

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ConvertBitFieldRowAvx2(const BitFieldLanes& lanes, const std::uint8_t* in,
                                                                  Pixel565* out, std::size_t width) {
  static const BitFieldRow kRows[8] = {BitFieldRowAvx2<0>, BitFieldRowAvx2<1>, BitFieldRowAvx2<2>, BitFieldRowAvx2<3>,
                                       BitFieldRowAvx2<4>, BitFieldRowAvx2<5>, BitFieldRowAvx2<6>, BitFieldRowAvx2<7>};
  return kRows[DirectionsOf(lanes)](lanes, in, out, width);
}

namespace {

ZIPGFX_AVX2 inline __m256i Pack565(__m256i greenRed, __m256i blue) {
  const __m256i red = _mm256_and_si256(greenRed, Splat256(0xF800));
  const __m256i green = _mm256_and_si256(_mm256_slli_epi16(greenRed, 3), Splat256(0x07E0));
  return _mm256_or_si256(_mm256_or_si256(red, green), _mm256_srli_epi16(blue, 3));
}

ZIPGFX_AVX2 inline __m256i LoadPair(const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(low)), Load128(high), 1);
}

}  // namespace

// Sixteen pixels from four loads: the shuffle works within each 128-bit half, so the
// low halves take pixels 0-3 and 4-7 and the high halves 8-11 and 12-15, and the
// 64-bit unpacks then leave all sixteen in order.
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t PackRgb24RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  const __m256i atStart = _mm256_broadcastsi128_si256(FourPixelsAtStart());
  const __m256i from4 = _mm256_broadcastsi128_si256(FourPixelsFrom4());
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const std::uint8_t* pixels = in + 3 * x;
    const __m256i first = _mm256_shuffle_epi8(LoadPair(pixels, pixels + 24), atStart);     // 0-3, 8-11
    const __m256i second = _mm256_shuffle_epi8(LoadPair(pixels + 8, pixels + 32), from4);  // 4-7, 12-15
    Store256(out + x, Pack565(_mm256_unpacklo_epi64(first, second), _mm256_unpackhi_epi64(first, second)));
  }
  return x;
}

namespace {

// The 256-bit pack works within each 128-bit half; the permutation puts the four
// 64-bit quarters back in pixel order.
ZIPGFX_AVX2 inline __m256i PackInOrder(__m256i first, __m256i second) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
}

template <typename Lanes>
ZIPGFX_AVX2 inline std::size_t WideRowAvx2(const Lanes& lanes, const std::uint8_t* in, Pixel565* out,
                                           std::size_t width) {
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    Store256(out + x, PackInOrder(lanes(Load256(in + 4 * x)), lanes(Load256(in + 4 * x + 32))));
  }
  return x;
}

struct WideChannel256 {
  __m256i keep;
  __m128i left, right;
  ZIPGFX_AVX2 __m256i Move(__m256i value) const {
    return _mm256_srl_epi32(_mm256_sll_epi32(_mm256_and_si256(value, keep), left), right);
  }
};

struct WideFieldLanes256 {
  WideChannel256 red, green, blue;
  ZIPGFX_AVX2 explicit WideFieldLanes256(const WideBitFieldLanes& lanes)
      : red(ChannelOf(lanes.red)), green(ChannelOf(lanes.green)), blue(ChannelOf(lanes.blue)) {}
  ZIPGFX_AVX2 static WideChannel256 ChannelOf(const WideLaneChannel& channel) {
    return {Splat256x32(channel.keep), ShiftCount(channel.left), ShiftCount(channel.right)};
  }
  ZIPGFX_AVX2 __m256i operator()(__m256i value) const {
    return _mm256_srai_epi32(_mm256_or_si256(_mm256_or_si256(red.Move(value), green.Move(value)), blue.Move(value)),
                             16);
  }
};

}  // namespace

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t PackRgb32RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  return WideRowAvx2(Rgb32Lanes(), in, out, width);
}

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ConvertWideBitFieldRowAvx2(const WideBitFieldLanes& lanes,
                                                                      const std::uint8_t* in, Pixel565* out,
                                                                      std::size_t width) {
  return WideRowAvx2(WideFieldLanes256(lanes), in, out, width);
}

// Sixty-four pixels from 32 bytes. The unpacks and shuffles work within each 128-bit
// half, so the low halves hold pixels 0-31 and the high halves 32-63, eight at a time
// in the order 0, 8, 16, 24; the cross-half permutations put them in order.
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ConvertPalette4RowAvx2(const NibblePalette& palette, const std::uint8_t* in,
                                                                  Pixel565* out, std::size_t width) {
  const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette.low)));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette.high)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  std::size_t x = 0;
  for (; x + 64 <= width; x += 64) {
    const __m256i bytes = Load256(in + x / 2);
    const __m256i left = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i right = _mm256_and_si256(bytes, nibble);
    const __m256i indices[2] = {_mm256_unpacklo_epi8(left, right), _mm256_unpackhi_epi8(left, right)};
    __m256i pixels[4];
    for (int half = 0; half < 2; ++half) {
      const __m256i lows = _mm256_shuffle_epi8(low, indices[half]);
      const __m256i highs = _mm256_shuffle_epi8(high, indices[half]);
      pixels[2 * half] = _mm256_unpacklo_epi8(lows, highs);
      pixels[2 * half + 1] = _mm256_unpackhi_epi8(lows, highs);
    }
    Store256(out + x, _mm256_permute2x128_si256(pixels[0], pixels[1], 0x20));
    Store256(out + x + 16, _mm256_permute2x128_si256(pixels[2], pixels[3], 0x20));
    Store256(out + x + 32, _mm256_permute2x128_si256(pixels[0], pixels[1], 0x31));
    Store256(out + x + 48, _mm256_permute2x128_si256(pixels[2], pixels[3], 0x31));
  }
  return x;
}

// Runs: vectors of 16 pixels (see FillLongRun).
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK void FillRunAvx2(std::uint32_t colors, Pixel565* out, std::size_t count) {
  FillRun<16>(colors, out, count);
}

// The run loop of every level, where a colour's vector is one broadcast.
namespace {

// The short-run loop in a function of its own, compiled for this level.
template <unsigned kBits, bool kLiterals>
ZIPGFX_AVX2 __attribute__((noinline)) std::size_t ShortRunsAvx2(const RunLengthTables& tables,
                                                                const std::uint8_t* stream, std::size_t bytes,
                                                                Pixel565* row, std::size_t width, std::size_t* x) {
  return ExpandShortRuns<kBits, kLiterals>(tables, stream, bytes, row, width, x);
}

}  // namespace

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ExpandRunsAvx2(const RunLengthTables& tables, const std::uint8_t* stream,
                                                          std::size_t bytes, Pixel565* row, std::size_t width,
                                                          std::size_t* x) {
  return tables.bits == 8 ? ExpandRuns<8, 16, ShortRunsAvx2<8, false>, ShortRunsAvx2<8, true>, ExpandLiteral8Sse2>(
                                tables, stream, bytes, row, width, x)
                          : ExpandRuns<4, 16, ShortRunsAvx2<4, false>, ShortRunsAvx2<4, false>, ExpandLiteral4Ssse3>(
                                tables, stream, bytes, row, width, x);
}

#else  // no vector code on this architecture: the callers keep to the scalar loops

std::size_t Convert555RowAvx2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertBitFieldRowAvx2(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb24RowAvx2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb32RowAvx2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertWideBitFieldRowAvx2(const WideBitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) {
  return 0;
}
std::size_t ConvertPalette4RowAvx2(const NibblePalette&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ExpandRunsAvx2(const RunLengthTables&, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                           std::size_t*) {
  return 0;
}
void FillRunAvx2(std::uint32_t, Pixel565*, std::size_t) {}

#endif

}  // namespace zipgfx
