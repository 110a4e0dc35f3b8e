// The AVX2 level: the SSE2 and SSSE3 rows over 256-bit vectors, and runs.
#include "bmp/bmp_rows_x86.h"

namespace zipgfx {

#define ZIPGFX_LEVEL ZIPGFX_AVX2
#define ZIPGFX_LEVEL_KERNEL(name) name##Avx2

namespace {
using LevelVector = Vector256;
constexpr std::size_t kLevelFillPixels = 16;
constexpr LiteralKernel kLevelLiteral8 = ExpandLiteral8Sse2;
constexpr LiteralKernel kLevelLiteral4 = ExpandLiteral4Ssse3;
}  // namespace

// Convert555RowAvx2, ConvertBitFields16RowAvx2, PackRgb32RowAvx2 and
// ConvertBitFields32RowAvx2.
#include "bmp/bmp_word_rows_template.h"

// FillRunAvx2, ExpandRuns8Avx2 and ExpandRuns4Avx2.
#include "bmp/bmp_run_loops_template.h"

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
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK void PackRgb24RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  const __m256i atStart = _mm256_broadcastsi128_si256(FourPixelsAtStart());
  const __m256i from4 = _mm256_broadcastsi128_si256(FourPixelsFrom4());
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const std::uint8_t* pixels = in + 3 * x;
    const __m256i first = _mm256_shuffle_epi8(LoadPair(pixels, pixels + 24), atStart);     // 0-3, 8-11
    const __m256i second = _mm256_shuffle_epi8(LoadPair(pixels + 8, pixels + 32), from4);  // 4-7, 12-15
    Store256(out + x, Pack565(_mm256_unpacklo_epi64(first, second), _mm256_unpackhi_epi64(first, second)));
  }
  if (x < width) PackRgb24RowScalar(in + 3 * x, out + x, width - x);
}

// Sixty-four pixels from 32 bytes. The unpacks and shuffles work within each 128-bit
// half, so the low halves hold pixels 0-31 and the high halves 32-63, eight at a time
// in the order 0, 8, 16, 24; the cross-half permutations put them in order.
ZIPGFX_AVX2 ZIPGFX_ALIGN_STACK void ConvertPalette4RowAvx2(const Palette4Tables& tables, const std::uint8_t* in,
                                                           Pixel565* out, std::size_t width) {
  const __m256i low = _mm256_broadcastsi128_si256(Load128(tables.nibbles.low));
  const __m256i high = _mm256_broadcastsi128_si256(Load128(tables.nibbles.high));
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
  if (x < width) ConvertPalette4RowScalar(tables, in + x / 2, out + x, width - x);
}

extern const RowKernels kAvx2Kernels = {
    .name = "AVX2",
    .level = VectorLevel::kAvx2,
    .runsFrom = VectorLevel::kAvx2,
    .convert555 = Convert555RowAvx2,
    .convertBitFields16 = ConvertBitFields16RowAvx2,
    .convertBitFields32 = ConvertBitFields32RowAvx2,
    .packRgb24 = PackRgb24RowAvx2,
    .packRgb32 = PackRgb32RowAvx2,
    .convertPalette4 = ConvertPalette4RowAvx2,
    .convertPalette8 = ConvertPalette8RowSse2,  // no look-up of 256 entries before AVX-512
    .palette8TakesPairs = true,
    .fillRun = FillRunAvx2,
    .expandLiteral8 = ExpandLiteral8Sse2,
    .expandLiteral4 = ExpandLiteral4Ssse3,
    .expandRuns8 = ExpandRuns8Avx2,
    .expandRuns4 = ExpandRuns4Avx2,
};

}  // namespace zipgfx
