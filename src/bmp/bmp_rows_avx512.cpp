// The AVX-512 level: 8-bit indices looked up 64 at a time by byte permutes (VBMI), the
// same look-up for RLE8 literals, and run fills of 32 pixels a store. The intrinsics
// come through bmp_avx512_intrinsics.h, so that a test build can run this file on any
// x86 processor that has AVX2.
#include "bmp/bmp_rows_x86.h"
// After the other levels' intrinsics, whose names it may take over.
#include "bmp/bmp_avx512_intrinsics.h"

// GCC 12's own headers build the unused source of the unmasked permute and broadcast
// from _mm512_undefined_epi32, which its uninitialised-value warning takes for a fault.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zipgfx {

#define ZIPGFX_LEVEL ZIPGFX_AVX512
#define ZIPGFX_LEVEL_KERNEL(name) name##Avx512

namespace {
constexpr std::size_t kLevelFillPixels = 32;
constexpr LiteralKernel kLevelLiteral8 = ExpandLiteral8Avx512;
constexpr LiteralKernel kLevelLiteral4 = ExpandLiteral4Ssse3;
}  // namespace

// FillRunAvx512, ExpandRuns8Avx512 and ExpandRuns4Avx512.
#include "bmp/bmp_run_loops_template.h"

namespace {

ZIPGFX_AVX512 inline void Store512(Pixel565* at, __m512i pixels) { _mm512_storeu_si512(at, pixels); }

// The split palette in eight registers: bytes 0-63, 64-127, 128-191 and 192-255 of
// the colours' low bytes (or of their high bytes). Named, not an array, so that the
// compiler keeps them in registers rather than in memory.
struct SplitBytes {
  __m512i below0, below1, above0, above1;
};
struct SplitColors {
  SplitBytes low, high;
};

ZIPGFX_AVX512 inline SplitBytes LoadSplitBytes(const std::uint8_t* bytes) {
  return {_mm512_loadu_si512(bytes), _mm512_loadu_si512(bytes + 64), _mm512_loadu_si512(bytes + 128),
          _mm512_loadu_si512(bytes + 192)};
}

ZIPGFX_AVX512 inline SplitColors LoadSplitColors(const SplitPalette& palette) {
  return {LoadSplitBytes(palette.low), LoadSplitBytes(palette.high)};
}

// One byte of each index's colour: a two-register permute takes the indices' low 7
// bits, once over entries 0-127 and once over 128-255, and the index's top bit picks
// between them.
ZIPGFX_AVX512 inline __m512i LookUpBytes(const SplitBytes& table, __m512i indices, __mmask64 upper) {
  const __m512i below = _mm512_permutex2var_epi8(table.below0, indices, table.below1);
  const __m512i above = _mm512_permutex2var_epi8(table.above0, indices, table.above1);
  return _mm512_mask_blend_epi8(upper, below, above);
}

// The byte unpacks join low and high bytes within each 128-bit quarter, 8 pixels from
// its low half and 8 from its high half. Putting the indices' eight 64-bit groups in
// the order 0, 4, 1, 5, 2, 6, 3, 7 first makes the low halves pixels 0-31 in order and
// the high halves 32-63.
struct LookedUp {
  __m512i first;   // pixels 0-31
  __m512i second;  // pixels 32-63
};

ZIPGFX_AVX512 inline LookedUp LookUp64(const SplitColors& colors, __m512i indices) {
  const __m512i ordered = _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7), indices);
  const __mmask64 upper = _mm512_movepi8_mask(ordered);
  const __m512i lows = LookUpBytes(colors.low, ordered, upper);
  const __m512i highs = LookUpBytes(colors.high, ordered, upper);
  return {_mm512_unpacklo_epi8(lows, highs), _mm512_unpackhi_epi8(lows, highs)};
}

}  // namespace

// 64 pixels a step; the SSE2 kernel takes the rest.
ZIPGFX_AVX512 ZIPGFX_ALIGN_STACK void ConvertPalette8RowAvx512(const Palette8Tables& tables, const std::uint8_t* in,
                                                               Pixel565* out, std::size_t width) {
  const SplitColors colors = LoadSplitColors(tables.split);
  std::size_t x = 0;
  for (; x + 64 <= width; x += 64) {
    const LookedUp pixels = LookUp64(colors, _mm512_loadu_si512(in + x));
    Store512(out + x, pixels.first);
    Store512(out + x + 32, pixels.second);
  }
  if (x < width) ConvertPalette8RowSse2(tables, in + x, out + x, width - x);
}

// RLE8 literals: 64 pixels a step while more than 32 remain, then 32 from 32 indices
// (broadcast to both halves of the register, whose upper half is never stored); the
// last step may reach past the literal where the stream and the row have room for it.
// An end without that room goes to the SSE2 kernel.
ZIPGFX_AVX512 ZIPGFX_ALIGN_STACK void ExpandLiteral8Avx512(const RunLengthTables& tables, const std::uint8_t* in,
                                                           std::size_t inBytes, Pixel565* out, std::size_t count,
                                                           std::size_t room) {
  const SplitColors colors = LoadSplitColors(tables.split);
  std::size_t i = 0;
  for (; i + 32 < count && inBytes - i >= 64 && room - i >= 64; i += 64) {
    const LookedUp pixels = LookUp64(colors, _mm512_loadu_si512(in + i));
    Store512(out + i, pixels.first);
    Store512(out + i + 32, pixels.second);
  }
  for (; i < count && inBytes - i >= 32 && room - i >= 32; i += 32) {
    const __m512i indices = _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
    Store512(out + i, LookUp64(colors, indices).first);
  }
  if (i < count) ExpandLiteral8Sse2(tables, in + i, inBytes - i, out + i, count - i, room - i);
}

// The table's other entries are the AVX2 level's, which the emulated kernels of a
// test build need too: that build's table runs wherever AVX2 does.
extern const RowKernels kAvx512Kernels = {
    .name = "AVX-512",
    .level = VectorLevel::kAvx512,
    .runsFrom = kAvx512Emulated ? VectorLevel::kAvx2 : VectorLevel::kAvx512,
    .convert555 = Convert555RowAvx2,
    .convertBitFields16 = ConvertBitFields16RowAvx2,
    .convertBitFields32 = ConvertBitFields32RowAvx2,
    .packRgb24 = PackRgb24RowAvx2,
    .packRgb32 = PackRgb32RowAvx2,
    .convertPalette4 = ConvertPalette4RowAvx2,
    .convertPalette8 = ConvertPalette8RowAvx512,
    .palette8TakesPairs = false,  // the permutes leave too few pixels of a row for pairs to pay
    .fillRun = FillRunAvx512,
    .expandLiteral8 = ExpandLiteral8Avx512,
    .expandLiteral4 = ExpandLiteral4Ssse3,
    .expandRuns8 = ExpandRuns8Avx512,
    .expandRuns4 = ExpandRuns4Avx512,
};

}  // namespace zipgfx
