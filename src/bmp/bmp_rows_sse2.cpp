// The SSE2 level: 16-bit and 32-bit words, 8-bit indices, runs and RLE8 literals.
#include "bmp/bmp_rows_x86.h"

namespace zipgfx {

#define ZIPGFX_LEVEL ZIPGFX_SSE2
#define ZIPGFX_LEVEL_KERNEL(name) name##Sse2

namespace {
using LevelVector = Vector128;
constexpr std::size_t kLevelFillPixels = 8;
constexpr LiteralKernel kLevelLiteral8 = ExpandLiteral8Sse2;
constexpr LiteralKernel kLevelLiteral4 = nullptr;  // RLE4 literals need SSSE3
}  // namespace

// Convert555RowSse2, ConvertBitFields16RowSse2, PackRgb32RowSse2 and
// ConvertBitFields32RowSse2.
#include "bmp/bmp_word_rows_template.h"

// FillRunSse2, ExpandRuns8Sse2 and ExpandRuns4Sse2.
#include "bmp/bmp_run_loops_template.h"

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

ZIPGFX_SSE2 ZIPGFX_ALIGN_STACK void ConvertPalette8RowSse2(const Palette8Tables& tables, const std::uint8_t* in,
                                                           Pixel565* out, std::size_t width) {
  const std::size_t x = tables.pairs != nullptr
                            ? ConvertIndexRow<std::uint32_t, LookUpEightByPairs>(tables.pairs, in, out, width)
                            : ConvertIndexRow<Pixel565, LookUpEight>(tables.colors, in, out, width);
  if (x < width) ConvertPalette8RowScalar(tables, in + x, out + x, width - x);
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

extern const RowKernels kSse2Kernels = {
    .name = "SSE2",
    .level = VectorLevel::kSse2,
    .runsFrom = VectorLevel::kSse2,
    .convert555 = Convert555RowSse2,
    .convertBitFields16 = ConvertBitFields16RowSse2,
    .convertBitFields32 = ConvertBitFields32RowSse2,
    .packRgb24 = PackRgb24RowScalar,  // the shuffles need SSSE3
    .packRgb32 = PackRgb32RowSse2,
    .convertPalette4 = ConvertPalette4RowScalar,  // the shuffles need SSSE3
    .convertPalette8 = ConvertPalette8RowSse2,
    .palette8TakesPairs = true,
    .fillRun = FillRunSse2,
    .expandLiteral8 = ExpandLiteral8Sse2,
    .expandLiteral4 = ExpandLiteral4Scalar,  // the shuffles need SSSE3
    .expandRuns8 = ExpandRuns8Sse2,
    .expandRuns4 = ExpandRuns4Sse2,
};

}  // namespace zipgfx
