// GCC leaves the scalar row loops one pixel per iteration (the 16-bit value read
// from a byte pointer that may alias the output, per-channel shift counts, stride-3
// loads), so these are written with intrinsics. Each function carries its own target
// attribute and runs only after RowCodeOfProcessor has seen the instructions: the
// 32-bit DLL is built without -msse2 and must still load and run on any processor.
#include "bitmap/bmp_rows_simd.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ZIPGFX_X86_ROWS 1
#endif

namespace zipgfx {

const char* DescribeRowCode(RowCode code) {
  switch (code) {
    case RowCode::kScalar:
      return "scalar";
    case RowCode::kSse2:
      return "SSE2";
    case RowCode::kSsse3:
      return "SSSE3";
    case RowCode::kAvx2:
      return "AVX2";
  }
  return "?";
}

#ifdef ZIPGFX_X86_ROWS

namespace {

// XCR0 through the raw instruction: _xgetbv would need the xsave target for the
// whole file.
std::uint64_t ReadExtendedControlRegister0() {
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return static_cast<std::uint64_t>(high) << 32 | low;
}

RowCode DetectRowCode() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (edx & bit_SSE2) == 0) return RowCode::kScalar;
  if ((ecx & bit_SSSE3) == 0) return RowCode::kSse2;
  // AVX2 also needs the operating system to save the upper halves of the YMM
  // registers on a thread switch (XCR0 bits 1 and 2).
  const bool systemSavesYmm =
      (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (ReadExtendedControlRegister0() & 6) == 6;
  if (!systemSavesYmm || __get_cpuid_max(0, nullptr) < 7) return RowCode::kSsse3;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0 ? RowCode::kAvx2 : RowCode::kSsse3;
}

}  // namespace

RowCode RowCodeOfProcessor() {
  static const RowCode code = DetectRowCode();
  return code;
}

// A 32-bit Windows thread may enter with its stack aligned to 4 bytes only, while
// spilled vectors need 16: the entry points realign it (the helpers they call then
// start aligned).
#ifdef __i386__
#define ZIPGFX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define ZIPGFX_ALIGN_STACK
#endif
#define ZIPGFX_SSE2 __attribute__((target("sse2")))
#define ZIPGFX_SSSE3 __attribute__((target("ssse3")))
#define ZIPGFX_AVX2 __attribute__((target("avx2")))

namespace {

ZIPGFX_SSE2 inline __m128i Splat128(std::uint16_t value) { return _mm_set1_epi16(static_cast<short>(value)); }
ZIPGFX_AVX2 inline __m256i Splat256(std::uint16_t value) { return _mm256_set1_epi16(static_cast<short>(value)); }

ZIPGFX_SSE2 inline __m128i Load128(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
ZIPGFX_SSE2 inline void Store128(Pixel565* at, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels);
}
ZIPGFX_AVX2 inline __m256i Load256(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
ZIPGFX_AVX2 inline void Store256(Pixel565* at, __m256i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels);
}

}  // namespace

// 5-5-5: (value & 0x7FE0) << 1 | (value & 0x001F) in every lane; the loads are
// little-endian as the stored words are.
ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t Convert555RowSse2(const std::uint8_t* in, Pixel565* out,
                                                             std::size_t width) {
  const __m128i redGreen = Splat128(0x7FE0), blue = Splat128(0x001F);
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i value = Load128(in + 2 * x);
    Store128(out + x, _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, redGreen), 1), _mm_and_si128(value, blue)));
  }
  return x;
}

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t Convert555RowAvx2(const std::uint8_t* in, Pixel565* out,
                                                             std::size_t width) {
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

// Whether a channel moves up or down is a property of the image, so each direction
// set (bit 0 red, 1 green, 2 blue) has its own loop, picked once per row, and the
// loop does one multiplication per channel.
template <bool kUp>
ZIPGFX_SSE2 inline __m128i MoveChannel128(__m128i value, __m128i keep, __m128i factor) {
  const __m128i bits = _mm_and_si128(value, keep);
  return kUp ? _mm_mullo_epi16(bits, factor) : _mm_mulhi_epu16(bits, factor);
}

template <bool kUp>
ZIPGFX_AVX2 inline __m256i MoveChannel256(__m256i value, __m256i keep, __m256i factor) {
  const __m256i bits = _mm256_and_si256(value, keep);
  return kUp ? _mm256_mullo_epi16(bits, factor) : _mm256_mulhi_epu16(bits, factor);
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

unsigned DirectionsOf(const BitFieldLanes& lanes) {
  return (lanes.red.up ? 1u : 0u) | (lanes.green.up ? 2u : 0u) | (lanes.blue.up ? 4u : 0u);
}

using BitFieldRow = std::size_t (*)(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t);

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ConvertBitFieldRowSse2(const BitFieldLanes& lanes, const std::uint8_t* in,
                                                                  Pixel565* out, std::size_t width) {
  static const BitFieldRow kRows[8] = {BitFieldRowSse2<0>, BitFieldRowSse2<1>, BitFieldRowSse2<2>,
                                       BitFieldRowSse2<3>, BitFieldRowSse2<4>, BitFieldRowSse2<5>,
                                       BitFieldRowSse2<6>, BitFieldRowSse2<7>};
  return kRows[DirectionsOf(lanes)](lanes, in, out, width);
}

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ConvertBitFieldRowAvx2(const BitFieldLanes& lanes, const std::uint8_t* in,
                                                                  Pixel565* out, std::size_t width) {
  static const BitFieldRow kRows[8] = {BitFieldRowAvx2<0>, BitFieldRowAvx2<1>, BitFieldRowAvx2<2>,
                                       BitFieldRowAvx2<3>, BitFieldRowAvx2<4>, BitFieldRowAvx2<5>,
                                       BitFieldRowAvx2<6>, BitFieldRowAvx2<7>};
  return kRows[DirectionsOf(lanes)](lanes, in, out, width);
}

// 24-bit: a byte shuffle puts four pixels' green and red into four little-endian
// words (red on top: its five top bits already stand where 5-6-5 wants them, green's
// six move up by three) and their blue bytes, zero-extended, into four more. The
// shuffle reads four pixels from a 16-byte load either at its start or 4 bytes in, so
// that eight pixels take two loads that end exactly at the 24th byte and never reach
// past the row's pixels.
namespace {

constexpr char kZero = -128;  // a shuffle index with the top bit set gives 0

ZIPGFX_SSSE3 inline __m128i FourPixelsAtStart() {
  return _mm_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 0, kZero, 3, kZero, 6, kZero, 9, kZero);
}
ZIPGFX_SSSE3 inline __m128i FourPixelsFrom4() {
  return _mm_setr_epi8(5, 6, 8, 9, 11, 12, 14, 15, 4, kZero, 7, kZero, 10, kZero, 13, kZero);
}

ZIPGFX_SSSE3 inline __m128i Pack565(__m128i greenRed, __m128i blue) {
  const __m128i red = _mm_and_si128(greenRed, Splat128(0xF800));
  const __m128i green = _mm_and_si128(_mm_slli_epi16(greenRed, 3), Splat128(0x07E0));
  return _mm_or_si128(_mm_or_si128(red, green), _mm_srli_epi16(blue, 3));
}

ZIPGFX_AVX2 inline __m256i Pack565(__m256i greenRed, __m256i blue) {
  const __m256i red = _mm256_and_si256(greenRed, Splat256(0xF800));
  const __m256i green = _mm256_and_si256(_mm256_slli_epi16(greenRed, 3), Splat256(0x07E0));
  return _mm256_or_si256(_mm256_or_si256(red, green), _mm256_srli_epi16(blue, 3));
}

ZIPGFX_AVX2 inline __m256i LoadPair(const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(low)), Load128(high), 1);
}

}  // namespace

ZIPGFX_SSSE3 ZIPGFX_ALIGN_STACK std::size_t PackRgb24RowSsse3(const std::uint8_t* in, Pixel565* out,
                                                              std::size_t width) {
  const __m128i atStart = FourPixelsAtStart(), from4 = FourPixelsFrom4();
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const std::uint8_t* pixels = in + 3 * x;
    const __m128i first = _mm_shuffle_epi8(Load128(pixels), atStart);  // pixels 0-3
    const __m128i second = _mm_shuffle_epi8(Load128(pixels + 8), from4);  // pixels 4-7
    Store128(out + x, Pack565(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second)));
  }
  return x;
}

// Sixteen pixels from four loads: the shuffle works within each 128-bit half, so the
// low halves take pixels 0-3 and 4-7 and the high halves 8-11 and 12-15, and the
// 64-bit unpacks then leave all sixteen in order.
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t PackRgb24RowAvx2(const std::uint8_t* in, Pixel565* out,
                                                            std::size_t width) {
  const __m256i atStart = _mm256_broadcastsi128_si256(FourPixelsAtStart());
  const __m256i from4 = _mm256_broadcastsi128_si256(FourPixelsFrom4());
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const std::uint8_t* pixels = in + 3 * x;
    const __m256i first = _mm256_shuffle_epi8(LoadPair(pixels, pixels + 24), atStart);  // 0-3, 8-11
    const __m256i second = _mm256_shuffle_epi8(LoadPair(pixels + 8, pixels + 32), from4);  // 4-7, 12-15
    Store256(out + x, Pack565(_mm256_unpacklo_epi64(first, second), _mm256_unpackhi_epi64(first, second)));
  }
  return x;
}

// 32-bit: each lane's red, green and blue fields are moved into the lane's high 16
// bits, so that an arithmetic shift down by 16 leaves a signed 16-bit value that the
// saturating pack keeps exactly (SSE2 has no unsigned 32-bit pack).
namespace {

ZIPGFX_SSE2 inline __m128i Splat128x32(std::uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
ZIPGFX_AVX2 inline __m256i Splat256x32(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }

// The 256-bit pack works within each 128-bit half; the permutation puts the four
// 64-bit quarters back in pixel order.
ZIPGFX_AVX2 inline __m256i PackInOrder(__m256i first, __m256i second) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
}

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

template <typename Lanes>
ZIPGFX_AVX2 inline std::size_t WideRowAvx2(const Lanes& lanes, const std::uint8_t* in, Pixel565* out,
                                           std::size_t width) {
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    Store256(out + x, PackInOrder(lanes(Load256(in + 4 * x)), lanes(Load256(in + 4 * x + 32))));
  }
  return x;
}

// Blue, green, red bytes: red's top 5 bits (19-23) to 27-31, green's top 6 (10-15)
// to 21-26, blue's top 5 (3-7) to 16-20.
struct Rgb32Lanes {
  ZIPGFX_SSE2 __m128i operator()(__m128i value) const {
    const __m128i red = _mm_and_si128(_mm_slli_epi32(value, 8), Splat128x32(0xF8000000));
    const __m128i green = _mm_and_si128(_mm_slli_epi32(value, 11), Splat128x32(0x07E00000));
    const __m128i blue = _mm_and_si128(_mm_slli_epi32(value, 13), Splat128x32(0x001F0000));
    return _mm_srai_epi32(_mm_or_si128(_mm_or_si128(red, green), blue), 16);
  }
  ZIPGFX_AVX2 __m256i operator()(__m256i value) const {
    const __m256i red = _mm256_and_si256(_mm256_slli_epi32(value, 8), Splat256x32(0xF8000000));
    const __m256i green = _mm256_and_si256(_mm256_slli_epi32(value, 11), Splat256x32(0x07E00000));
    const __m256i blue = _mm256_and_si256(_mm256_slli_epi32(value, 13), Splat256x32(0x001F0000));
    return _mm256_srai_epi32(_mm256_or_si256(_mm256_or_si256(red, green), blue), 16);
  }
};

// Any masks: each channel is masked to its kept bits and moved by its two counts (the
// shift counts in a register, as the instructions take them).
struct WideChannel128 {
  __m128i keep, left, right;
  ZIPGFX_SSE2 __m128i Move(__m128i value) const {
    return _mm_srl_epi32(_mm_sll_epi32(_mm_and_si128(value, keep), left), right);
  }
};
struct WideChannel256 {
  __m256i keep;
  __m128i left, right;
  ZIPGFX_AVX2 __m256i Move(__m256i value) const {
    return _mm256_srl_epi32(_mm256_sll_epi32(_mm256_and_si256(value, keep), left), right);
  }
};

ZIPGFX_SSE2 inline __m128i ShiftCount(std::uint32_t count) { return _mm_cvtsi32_si128(static_cast<int>(count)); }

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
struct WideFieldLanes256 {
  WideChannel256 red, green, blue;
  ZIPGFX_AVX2 explicit WideFieldLanes256(const WideBitFieldLanes& lanes)
      : red(ChannelOf(lanes.red)), green(ChannelOf(lanes.green)), blue(ChannelOf(lanes.blue)) {}
  ZIPGFX_AVX2 static WideChannel256 ChannelOf(const WideLaneChannel& channel) {
    return {Splat256x32(channel.keep), ShiftCount(channel.left), ShiftCount(channel.right)};
  }
  ZIPGFX_AVX2 __m256i operator()(__m256i value) const {
    return _mm256_srai_epi32(
        _mm256_or_si256(_mm256_or_si256(red.Move(value), green.Move(value)), blue.Move(value)), 16);
  }
};

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t PackRgb32RowSse2(const std::uint8_t* in, Pixel565* out,
                                                            std::size_t width) {
  return WideRowSse2(Rgb32Lanes(), in, out, width);
}

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t PackRgb32RowAvx2(const std::uint8_t* in, Pixel565* out,
                                                            std::size_t width) {
  return WideRowAvx2(Rgb32Lanes(), in, out, width);
}

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ConvertWideBitFieldRowSse2(const WideBitFieldLanes& lanes,
                                                                      const std::uint8_t* in, Pixel565* out,
                                                                      std::size_t width) {
  return WideRowSse2(WideFieldLanes128(lanes), in, out, width);
}

ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ConvertWideBitFieldRowAvx2(const WideBitFieldLanes& lanes,
                                                                      const std::uint8_t* in, Pixel565* out,
                                                                      std::size_t width) {
  return WideRowAvx2(WideFieldLanes256(lanes), in, out, width);
}

// 4-bit indices: each byte's two nibbles are split (the left pixel's in the high
// half), interleaved into one index a byte, and looked up 16 at a time by two byte
// shuffles, one for the colours' low bytes and one for their high bytes, which the
// unpacks then join into pixels.
ZIPGFX_SSSE3 ZIPGFX_ALIGN_STACK std::size_t ConvertPalette4RowSsse3(const NibblePalette& palette,
                                                                   const std::uint8_t* in, Pixel565* out,
                                                                   std::size_t width) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(palette.low));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(palette.high));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m128i bytes = Load128(in + x / 2);
    const __m128i left = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i right = _mm_and_si128(bytes, nibble);
    const __m128i indices[2] = {_mm_unpacklo_epi8(left, right), _mm_unpackhi_epi8(left, right)};
    for (int half = 0; half < 2; ++half) {
      const __m128i lows = _mm_shuffle_epi8(low, indices[half]);
      const __m128i highs = _mm_shuffle_epi8(high, indices[half]);
      Store128(out + x + 16 * half, _mm_unpacklo_epi8(lows, highs));
      Store128(out + x + 16 * half + 8, _mm_unpackhi_epi8(lows, highs));
    }
  }
  return x;
}

// Sixty-four pixels from 32 bytes. The unpacks and shuffles work within each 128-bit
// half, so the low halves hold pixels 0-31 and the high halves 32-63, eight at a time
// in the order 0, 8, 16, 24; the cross-half permutations put them in order.
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ConvertPalette4RowAvx2(const NibblePalette& palette,
                                                                  const std::uint8_t* in, Pixel565* out,
                                                                  std::size_t width) {
  const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette.low)));
  const __m256i high =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette.high)));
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

// 8-bit indices: no vector instruction up to AVX2 looks up 256 entries (and this
// processor family's gathers are slower than plain loads), so each colour is loaded
// on its own. Inserting the loads into vectors that are stored whole saves the 16-bit
// stores of the scalar loop, and taking the indices out of 64-bit loads saves its
// byte loads.
namespace {

// Lanes kLane to 7 from the colours of the index bytes kLane to 7.
template <int kLane>
ZIPGFX_SSE2 inline __m128i InsertColors(__m128i pixels, const Pixel565* colors, std::uint64_t indices) {
  if constexpr (kLane == 8) {
    return pixels;
  } else {
    return InsertColors<kLane + 1>(_mm_insert_epi16(pixels, colors[indices >> (8 * kLane) & 0xFF], kLane), colors,
                                   indices);
  }
}

ZIPGFX_SSE2 inline __m128i LookUpEight(const Pixel565* colors, const std::uint8_t* in) {
  std::uint64_t indices;
  std::memcpy(&indices, in, sizeof indices);
  return InsertColors<1>(_mm_cvtsi32_si128(colors[indices & 0xFF]), colors, indices);
}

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

// RLE8 runs: a photograph's stream is mostly runs of one or two pixels, whose
// varying lengths would cost the scalar loop a mispredicted branch each. Storing
// every run as eight pixels and moving on by its count has no such branch; four codes
// are checked at once, each count being 1 to 8 when its 16-bit lane minus 1 has no
// bit from 3 up (a count of 0, an escape, borrows and sets them all).
namespace {

ZIPGFX_SSE2 inline std::size_t ExpandShortRle8Runs(const Pixel565* colors, const std::uint8_t* stream,
                                                   std::size_t bytes, Pixel565* row, std::size_t width,
                                                   std::size_t* x) {
  constexpr std::uint64_t kCounts = 0x00FF00FF00FF00FF, kOnes = 0x0001000100010001;
  constexpr std::uint64_t kPastEight = 0xFFF8FFF8FFF8FFF8;
  std::size_t at = 0, next = *x;
  // Four codes move x on by at most 32, so their vectors end within next + 32.
  while (bytes - at >= 8 && width - next >= 32) {
    std::uint64_t codes;
    std::memcpy(&codes, stream + at, sizeof codes);
    if ((((codes & kCounts) - kOnes) & kPastEight) != 0) break;
    for (int code = 0; code < 4; ++code) {
      Store128(row + next, _mm_set1_epi16(static_cast<short>(colors[codes >> (16 * code + 8) & 0xFF])));
      next += codes >> (16 * code) & 0xFF;
    }
    at += 8;
  }
  while (bytes - at >= 2 && width - next >= 8) {
    const unsigned count = stream[at];
    if (count - 1 >= 8) break;
    Store128(row + next, _mm_set1_epi16(static_cast<short>(colors[stream[at + 1]])));
    next += count;
    at += 2;
  }
  *x = next;
  return at;
}

}  // namespace

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK std::size_t ExpandShortRle8RunsSse2(const Pixel565* colors, const std::uint8_t* stream,
                                                                   std::size_t bytes, Pixel565* row, std::size_t width,
                                                                   std::size_t* x) {
  return ExpandShortRle8Runs(colors, stream, bytes, row, width, x);
}

// The same loop, where a colour's vector is one broadcast.
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK std::size_t ExpandShortRle8RunsAvx2(const Pixel565* colors, const std::uint8_t* stream,
                                                                   std::size_t bytes, Pixel565* row, std::size_t width,
                                                                   std::size_t* x) {
  return ExpandShortRle8Runs(colors, stream, bytes, row, width, x);
}

#else  // no vector code on this architecture: the callers keep to the scalar loops

RowCode RowCodeOfProcessor() { return RowCode::kScalar; }
std::size_t Convert555RowSse2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t Convert555RowAvx2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertBitFieldRowSse2(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertBitFieldRowAvx2(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb24RowSsse3(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb24RowAvx2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb32RowSse2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t PackRgb32RowAvx2(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertWideBitFieldRowSse2(const WideBitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) {
  return 0;
}
std::size_t ConvertWideBitFieldRowAvx2(const WideBitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t) {
  return 0;
}
std::size_t ConvertPalette4RowSsse3(const NibblePalette&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertPalette4RowAvx2(const NibblePalette&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertPalette8RowSse2(const Pixel565*, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertPalette8PairsRowSse2(const std::uint32_t*, const std::uint8_t*, Pixel565*, std::size_t) {
  return 0;
}
std::size_t ExpandShortRle8RunsSse2(const Pixel565*, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                                    std::size_t*) {
  return 0;
}
std::size_t ExpandShortRle8RunsAvx2(const Pixel565*, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                                    std::size_t*) {
  return 0;
}

#endif

}  // namespace zipgfx
