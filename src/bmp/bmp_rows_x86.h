// What the vector levels of the BMP rows share on x86: the target attributes, the
// loads, stores and splats, and the helpers that more than one level calls. GCC
// leaves the scalar row loops one pixel per iteration (the 16-bit value read from a
// byte pointer that may alias the output, per-channel shift counts, stride-3 loads),
// so the levels are written with intrinsics. Each function carries its own target
// attribute and runs only after RowCodeOfProcessor has seen the instructions: the
// 32-bit DLL is built without -msse2 and must still load and run on any processor.
// Only the level files (bmp_rows_sse2.cpp, bmp_rows_ssse3.cpp, bmp_rows_avx2.cpp)
// include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bmp/bmp_vector_rows.h"
#include "gdi/pixel565.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZIPGFX_X86_ROWS 1
#endif

#ifdef ZIPGFX_X86_ROWS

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

// Whether each channel of a 16-bit bit-field layout moves up (bit 0 red, 1 green,
// 2 blue): each direction set has its own loop.
inline unsigned DirectionsOf(const BitFieldLanes& lanes) {
  return (lanes.red.up ? 1u : 0u) | (lanes.green.up ? 2u : 0u) | (lanes.blue.up ? 4u : 0u);
}

using BitFieldRow = std::size_t (*)(const BitFieldLanes&, const std::uint8_t*, Pixel565*, std::size_t);

// 24-bit rows: the shuffles that take four pixels from a 16-byte load, at its start
// or 4 bytes in (see bmp_rows_ssse3.cpp).
constexpr char kZero = -128;  // a shuffle index with the top bit set gives 0

ZIPGFX_SSSE3 inline __m128i FourPixelsAtStart() {
  return _mm_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 0, kZero, 3, kZero, 6, kZero, 9, kZero);
}
ZIPGFX_SSSE3 inline __m128i FourPixelsFrom4() {
  return _mm_setr_epi8(5, 6, 8, 9, 11, 12, 14, 15, 4, kZero, 7, kZero, 10, kZero, 13, kZero);
}

// 32-bit rows (see bmp_rows_sse2.cpp): splats of 32-bit values, shift counts in a
// register, and the lanes of blue, green, red bytes, which both levels use.
ZIPGFX_SSE2 inline __m128i Splat128x32(std::uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
ZIPGFX_AVX2 inline __m256i Splat256x32(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
ZIPGFX_SSE2 inline __m128i ShiftCount(std::uint32_t count) { return _mm_cvtsi32_si128(static_cast<int>(count)); }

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

// RLE8 runs: a photograph's stream is mostly runs of one or two pixels, whose
// varying lengths would cost the scalar loop a mispredicted branch each. Storing
// every run as eight pixels and moving on by its count has no such branch; four codes
// are checked at once, each count being 1 to 8 when its 16-bit lane minus 1 has no
// bit from 3 up (a count of 0, an escape, borrows and sets them all). The SSE2 and
// AVX2 levels both run this loop.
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

}  // namespace zipgfx

#endif
