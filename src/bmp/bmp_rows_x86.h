// What the vector levels of the BMP kernels share on x86: the target attributes, the
// loads, stores and splats, the vectors of the kernels that two levels compile from
// one source, the helpers that more than one level calls, and the run loop that every
// level compiles with its own instructions. GCC leaves the scalar row loops one pixel
// per iteration (the 16-bit value read from a byte pointer that may alias the output,
// per-channel shift counts, stride-3 loads), so the levels are written with
// intrinsics. Each function carries its own target attribute and runs only through a
// table that the processor runs: the 32-bit DLL is built without -msse2 and must
// still load and run on any processor. Only the level files (bmp_rows_sse2.cpp,
// bmp_rows_ssse3.cpp, bmp_rows_avx2.cpp, bmp_rows_avx512.cpp), which are built for
// x86 only, include this.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/pixel565.h"
#include "bmp/bmp_level_kernels.h"
#include "bmp/bmp_run_length_codes.h"

// A 32-bit Windows thread may enter with its stack aligned to 4 bytes only, while
// spilled vectors need 16: the kernels realign it (the helpers they call then start
// aligned).
#ifdef __i386__
#define ZIPGFX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define ZIPGFX_ALIGN_STACK
#endif
#define ZIPGFX_SSE2 __attribute__((target("sse2")))
#define ZIPGFX_SSSE3 __attribute__((target("ssse3")))
#define ZIPGFX_AVX2 __attribute__((target("avx2")))

namespace zipgfx {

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

// The vectors of the kernels that the SSE2 and AVX2 levels compile from one source
// (bmp_word_rows_template.h): 128 and 256 bits, of 16-bit lanes (one pixel each) or
// 32-bit ones. Shift counts of 32-bit lanes stand in a 128-bit register at both levels.
struct Vector128 {
  using Type = __m128i;
  static constexpr std::size_t kBytes = 16;
  static constexpr std::size_t kPixels = 8;
  ZIPGFX_SSE2 static Type Load(const std::uint8_t* at) { return Load128(at); }
  ZIPGFX_SSE2 static void Store(Pixel565* at, Type pixels) { Store128(at, pixels); }
  ZIPGFX_SSE2 static Type Splat16(std::uint16_t value) { return Splat128(value); }
  ZIPGFX_SSE2 static Type Splat32(std::uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
  ZIPGFX_SSE2 static Type And(Type a, Type b) { return _mm_and_si128(a, b); }
  ZIPGFX_SSE2 static Type Or(Type a, Type b) { return _mm_or_si128(a, b); }
  ZIPGFX_SSE2 static Type ShiftLeft16(Type value, int count) { return _mm_slli_epi16(value, count); }
  ZIPGFX_SSE2 static Type ShiftLeft32(Type value, int count) { return _mm_slli_epi32(value, count); }
  ZIPGFX_SSE2 static Type ShiftLeft32(Type value, __m128i count) { return _mm_sll_epi32(value, count); }
  ZIPGFX_SSE2 static Type ShiftRight32(Type value, __m128i count) { return _mm_srl_epi32(value, count); }
  ZIPGFX_SSE2 static Type ShiftRightSigned32(Type value, int count) { return _mm_srai_epi32(value, count); }
  ZIPGFX_SSE2 static Type MultiplyLow16(Type a, Type b) { return _mm_mullo_epi16(a, b); }
  ZIPGFX_SSE2 static Type MultiplyHigh16(Type a, Type b) { return _mm_mulhi_epu16(a, b); }
  // The 32-bit lanes of first and then second, each a signed 16-bit value, as 16-bit
  // lanes in order (SSE2 has no unsigned 32-bit pack).
  ZIPGFX_SSE2 static Type Pack32(Type first, Type second) { return _mm_packs_epi32(first, second); }
};

struct Vector256 {
  using Type = __m256i;
  static constexpr std::size_t kBytes = 32;
  static constexpr std::size_t kPixels = 16;
  ZIPGFX_AVX2 static Type Load(const std::uint8_t* at) { return Load256(at); }
  ZIPGFX_AVX2 static void Store(Pixel565* at, Type pixels) { Store256(at, pixels); }
  ZIPGFX_AVX2 static Type Splat16(std::uint16_t value) { return Splat256(value); }
  ZIPGFX_AVX2 static Type Splat32(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
  ZIPGFX_AVX2 static Type And(Type a, Type b) { return _mm256_and_si256(a, b); }
  ZIPGFX_AVX2 static Type Or(Type a, Type b) { return _mm256_or_si256(a, b); }
  ZIPGFX_AVX2 static Type ShiftLeft16(Type value, int count) { return _mm256_slli_epi16(value, count); }
  ZIPGFX_AVX2 static Type ShiftLeft32(Type value, int count) { return _mm256_slli_epi32(value, count); }
  ZIPGFX_AVX2 static Type ShiftLeft32(Type value, __m128i count) { return _mm256_sll_epi32(value, count); }
  ZIPGFX_AVX2 static Type ShiftRight32(Type value, __m128i count) { return _mm256_srl_epi32(value, count); }
  ZIPGFX_AVX2 static Type ShiftRightSigned32(Type value, int count) { return _mm256_srai_epi32(value, count); }
  ZIPGFX_AVX2 static Type MultiplyLow16(Type a, Type b) { return _mm256_mullo_epi16(a, b); }
  ZIPGFX_AVX2 static Type MultiplyHigh16(Type a, Type b) { return _mm256_mulhi_epu16(a, b); }
  // The 256-bit pack works within each 128-bit half; the permutation puts the four
  // 64-bit quarters back in pixel order.
  ZIPGFX_AVX2 static Type Pack32(Type first, Type second) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
  }
};

ZIPGFX_SSE2 inline __m128i ShiftCount(std::uint32_t count) { return _mm_cvtsi32_si128(static_cast<int>(count)); }

// Whether each channel of a 16-bit bit-field layout moves up (bit 0 red, 1 green,
// 2 blue): each direction set has its own loop.
inline unsigned DirectionsOf(const BitFieldLanes& lanes) {
  return (lanes.red.up ? 1u : 0u) | (lanes.green.up ? 2u : 0u) | (lanes.blue.up ? 4u : 0u);
}

// 24-bit rows: the shuffles that take four pixels from a 16-byte load, at its start
// or 4 bytes in (see bmp_rows_ssse3.cpp).
constexpr char kZero = -128;  // a shuffle index with the top bit set gives 0

ZIPGFX_SSSE3 inline __m128i FourPixelsAtStart() {
  return _mm_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 0, kZero, 3, kZero, 6, kZero, 9, kZero);
}
ZIPGFX_SSSE3 inline __m128i FourPixelsFrom4() {
  return _mm_setr_epi8(5, 6, 8, 9, 11, 12, 14, 15, 4, kZero, 7, kZero, 10, kZero, 13, kZero);
}

// A run's pixels: its RunColors word repeated, so that a vector of them is one
// broadcast. Seen from an odd pixel of the run, the word's halves swap.
ZIPGFX_SSE2 inline __m128i RunVector128(std::uint32_t colors) { return _mm_set1_epi32(static_cast<int>(colors)); }
inline std::uint32_t FromOddPixel(std::uint32_t colors) { return colors >> 16 | colors << 16; }
inline std::uint32_t RunColorsFrom(std::uint32_t colors, std::size_t pixel) {
  return (pixel & 1) != 0 ? FromOddPixel(colors) : colors;
}

// Run fills of vectors of 8, 16 or 32 pixels. They are written in the compiler's
// generic vectors, which take the instructions of the level they are inlined into, so
// that the run loop below (shared by the levels) holds its level's fill without a
// call: a call would leave too few registers for the loop's constants.
// Each vector is stored through a type that may stand unaligned anywhere, so that no
// vector goes through memory of the function's own (which on 64-bit Windows GCC could
// not align to 32 or 64 bytes).
template <std::size_t kPixels>
struct RunFillVector;
template <>
struct RunFillVector<8> {
  typedef std::uint32_t Type __attribute__((vector_size(16)));
  typedef std::uint32_t Unaligned __attribute__((vector_size(16), aligned(1), may_alias));
};
template <>
struct RunFillVector<16> {
  typedef std::uint32_t Type __attribute__((vector_size(32)));
  typedef std::uint32_t Unaligned __attribute__((vector_size(32), aligned(1), may_alias));
};
template <>
struct RunFillVector<32> {
  typedef std::uint32_t Type __attribute__((vector_size(64)));
  typedef std::uint32_t Unaligned __attribute__((vector_size(64), aligned(1), may_alias));
};

// count pixels, at least 8, of a run's colours at out, and nothing outside them:
// vectors of kPixels from the run's start, the last one overlapping the one before
// it where count is no multiple of kPixels; smaller vectors for fewer than kPixels.
template <std::size_t kPixels>
__attribute__((always_inline)) inline void FillLongRun(std::uint32_t colors, Pixel565* out, std::size_t count) {
  if constexpr (kPixels > 8) {
    if (count < kPixels) return FillLongRun<kPixels / 2>(colors, out, count);
  }
  using Vector = typename RunFillVector<kPixels>::Type;
  using Unaligned = typename RunFillVector<kPixels>::Unaligned;
  const Vector pixels = Vector{} + colors;
  for (std::size_t i = 0; i + kPixels < count; i += kPixels) *reinterpret_cast<Unaligned*>(out + i) = pixels;
  *reinterpret_cast<Unaligned*>(out + count - kPixels) = Vector{} + RunColorsFrom(colors, count);
}

// Any count of pixels of a run, as the decoder asks for a run that the row's end cuts.
template <std::size_t kPixels>
__attribute__((always_inline)) inline void FillRun(std::uint32_t colors, Pixel565* out, std::size_t count) {
  if (count < 8) return FillRunPixels(colors, out, count);
  FillLongRun<kPixels>(colors, out, count);
}

// Eight 8-bit indices' colours, each loaded on its own and inserted into the vector
// (see ConvertPalette8RowSse2), for the rows and for RLE8 literals. InsertColors
// fills lanes kLane to 7 from the colours of the index bytes kLane to 7.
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

// The vector of a run code's value: an RLE8 colour is broadcast from the palette as
// one 16-bit load, an RLE4 pair of colours from RunColors as a 32-bit one. The
// tables' places are copied, since the vector stores (which may alias anything)
// would otherwise have them read again after every store.
template <unsigned kBits>
struct RunVectors {
  explicit RunVectors(const RunLengthTables& tables) : colors(tables.colors), pairs(tables.runs.pairs) {}
  ZIPGFX_SSE2 __m128i operator()(std::uint8_t value) const {
    if constexpr (kBits == 8) return _mm_set1_epi16(static_cast<short>(colors[value]));
    return RunVector128(pairs[value]);
  }
  const Pixel565* colors;
  const std::uint32_t* pairs;
};

// The pixels one vector of the short-run loop stores: a run of up to this many pixels
// (and, after a first literal, an RLE8 literal of up to this many) is one vector.
constexpr unsigned kShortCodePixels = 8;

// Short runs: a photograph's stream is mostly runs of one or two pixels, whose
// varying lengths would cost the scalar loop a mispredicted branch each. Storing every
// run of 1 to 8 pixels as eight pixels and moving on by its count has no such branch;
// four codes are checked at once, each count being 1 to 8 when its 16-bit lane minus
// 1 has no bit from 3 up (a count of 0, an escape, borrows and sets them all). Stops
// before any other code (but see the short literals below), before a vector that
// would pass width, and at the stream's end. The loop is bound by its instructions:
// each level compiles it into a function of its own (bmp_run_loops_template.h), whose
// registers then hold the loop's constants.
template <unsigned kBits, bool kLiterals>
ZIPGFX_SSE2 inline std::size_t ExpandShortRuns(const RunLengthTables& tables, const std::uint8_t* stream,
                                               std::size_t bytes, Pixel565* row, std::size_t width, std::size_t* x) {
  constexpr std::size_t kFourCodes = 4 * kRleCodeBytes;
  constexpr std::uint64_t kCounts = 0x00FF00FF00FF00FF, kOnes = 0x0001000100010001;
  constexpr std::uint64_t kPastEight = 0xFFF8FFF8FFF8FFF8;
  static_assert(kShortCodePixels == 8, "kPastEight holds the counts past 8");
  const RunVectors<kBits> vectorOf(tables);
  std::size_t at = 0, next = *x;
  // Four codes move x on by at most 32, so their vectors end within next + 32.
  while (bytes - at >= kFourCodes && width - next >= 4 * kShortCodePixels) {
    std::uint64_t codes;
    std::memcpy(&codes, stream + at, sizeof codes);
    if ((((codes & kCounts) - kOnes) & kPastEight) != 0) break;
    for (int code = 0; code < 4; ++code, codes >>= 16) {
      Store128(row + next, vectorOf(static_cast<std::uint8_t>(codes >> 8)));
      next += static_cast<std::uint8_t>(codes);
    }
    at += kFourCodes;
  }
  while (bytes - at >= kRleCodeBytes && width - next >= kShortCodePixels) {
    const unsigned count = stream[at];
    if (count != kRleEscape && count <= kShortCodePixels) {
      Store128(row + next, vectorOf(stream[at + 1]));
      next += count;
      at += kRleCodeBytes;
      continue;
    }
    // With kLiterals, an RLE8 literal of 3 to 8 pixels is one vector too, where the
    // stream holds 8 bytes of it (its indices and padding lie within them): a
    // photograph's literals are mostly that short, and would otherwise bring the
    // caller back for each. (Without them the loop's registers are kept for runs.)
    const unsigned literal = stream[at + 1];
    if (!kLiterals || kBits != 8 || count != kRleEscape || literal < kRleShortestLiteral ||
        literal > kShortCodePixels || bytes - at - kRleCodeBytes < kShortCodePixels) {
      break;
    }
    Store128(row + next, LookUpEight(vectorOf.colors, stream + at + kRleCodeBytes));
    next += literal;
    at += kRleCodeBytes + RlePaddedLiteralBytes<8>(literal);
  }
  *x = next;
  return at;
}

// Runs of every length and literals: the short runs through the level's kShortRuns,
// a longer run that fits the row with fills of kFillPixels, a literal whose pixels fit
// the row and whose bytes (padding too) the stream holds through kLiteral (when the
// level has one for kBits: an RLE4 literal needs SSSE3), and then the short runs
// again, so that only the other escapes, the row's end and the stream's end bring the
// decoder back. After a first literal the short runs go through
// kShortRunsAndLiterals, which takes short literals too. A run of 1 to 8 pixels
// stores a whole vector of 8, as does a short literal: the loop stops before one
// whose vector would pass width. Every level runs this loop.
template <unsigned kBits, std::size_t kFillPixels, RunLoopKernel kShortRuns, RunLoopKernel kShortRunsAndLiterals,
          LiteralKernel kLiteral>
ZIPGFX_SSE2 inline std::size_t ExpandRuns(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes,
                                          Pixel565* row, std::size_t width, std::size_t* x) {
  const std::uint32_t* pairs = tables.runs.pairs;
  RunLoopKernel shortRuns = kShortRuns;
  std::size_t at = 0;
  for (;;) {
    at += shortRuns(tables, stream + at, bytes - at, row, width, x);
    if (bytes - at < kRleCodeBytes) break;
    const std::size_t count = stream[at], room = width - *x;
    if (count == kRleEscape) {
      if constexpr (kLiteral == nullptr) {
        break;
      } else {
        const std::size_t pixels = stream[at + 1];
        const std::size_t padded = RlePaddedLiteralBytes<kBits>(pixels);
        if (pixels < kRleShortestLiteral || pixels > room || bytes - at - kRleCodeBytes < padded) break;
        kLiteral(tables, stream + at + kRleCodeBytes, bytes - at - kRleCodeBytes, row + *x, pixels, room);
        *x += pixels;
        at += kRleCodeBytes + padded;
        shortRuns = kShortRunsAndLiterals;
        continue;
      }
    }
    // Near the row's end, or cut by it: the decoder's.
    if (count <= kShortCodePixels || count > room) break;
    FillLongRun<kFillPixels>(pairs[stream[at + 1]], row + *x, count);
    *x += count;
    at += kRleCodeBytes;
  }
  return at;
}

}  // namespace zipgfx
