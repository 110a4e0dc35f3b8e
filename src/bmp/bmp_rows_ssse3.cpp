// The SSSE3 level: the byte shuffles of 24-bit rows, of 4-bit index rows and of RLE4
// literals.
#include "bmp/bmp_rows_x86.h"

namespace zipgfx {

// 24-bit: a byte shuffle puts four pixels' green and red into four little-endian
// words (red on top: its five top bits already stand where 5-6-5 wants them, green's
// six move up by three) and their blue bytes, zero-extended, into four more. The
// shuffle reads four pixels from a 16-byte load either at its start or 4 bytes in, so
// that eight pixels take two loads that end exactly at the 24th byte and never reach
// past the row's pixels.
namespace {

ZIPGFX_SSSE3 inline __m128i Pack565(__m128i greenRed, __m128i blue) {
  const __m128i red = _mm_and_si128(greenRed, Splat128(0xF800));
  const __m128i green = _mm_and_si128(_mm_slli_epi16(greenRed, 3), Splat128(0x07E0));
  return _mm_or_si128(_mm_or_si128(red, green), _mm_srli_epi16(blue, 3));
}

}  // namespace

ZIPGFX_SSSE3 ZIPGFX_ALIGN_STACK void PackRgb24RowSsse3(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  const __m128i atStart = FourPixelsAtStart(), from4 = FourPixelsFrom4();
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const std::uint8_t* pixels = in + 3 * x;
    const __m128i first = _mm_shuffle_epi8(Load128(pixels), atStart);     // pixels 0-3
    const __m128i second = _mm_shuffle_epi8(Load128(pixels + 8), from4);  // pixels 4-7
    Store128(out + x, Pack565(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second)));
  }
  if (x < width) PackRgb24RowScalar(in + 3 * x, out + x, width - x);
}

// 4-bit indices: each byte's two nibbles are split (the left pixel's in the high
// half), interleaved into one index a byte, and looked up 16 at a time by two byte
// shuffles, one for the colours' low bytes and one for their high bytes, which the
// unpacks then join into pixels.
namespace {

ZIPGFX_SSSE3 inline void StoreNibbleColors(__m128i low, __m128i high, __m128i indices, Pixel565* out) {
  const __m128i lows = _mm_shuffle_epi8(low, indices);
  const __m128i highs = _mm_shuffle_epi8(high, indices);
  Store128(out, _mm_unpacklo_epi8(lows, highs));
  Store128(out + 8, _mm_unpackhi_epi8(lows, highs));
}

}  // namespace

ZIPGFX_SSSE3 ZIPGFX_ALIGN_STACK void ConvertPalette4RowSsse3(const Palette4Tables& tables, const std::uint8_t* in,
                                                             Pixel565* out, std::size_t width) {
  const __m128i low = Load128(tables.nibbles.low), high = Load128(tables.nibbles.high);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m128i bytes = Load128(in + x / 2);
    const __m128i left = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i right = _mm_and_si128(bytes, nibble);
    StoreNibbleColors(low, high, _mm_unpacklo_epi8(left, right), out + x);
    StoreNibbleColors(low, high, _mm_unpackhi_epi8(left, right), out + x + 16);
  }
  // Whole bytes: the rest starts at a byte's left pixel.
  if (x < width) ConvertPalette4RowScalar(tables, in + x / 2, out + x, width - x);
}

// RLE4 literals: the same look-up, 16 pixels from each 8 bytes. The last vectors may
// reach past the literal where the stream and the row have room for them; the pixels
// of a shorter end are looked up one at a time.
ZIPGFX_SSSE3 ZIPGFX_ALIGN_STACK void ExpandLiteral4Ssse3(const RunLengthTables& tables, const std::uint8_t* in,
                                                         std::size_t inBytes, Pixel565* out, std::size_t count,
                                                         std::size_t room) {
  const __m128i low = Load128(tables.nibbles.low), high = Load128(tables.nibbles.high);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  std::size_t i = 0;
  for (; i < count && inBytes - i / 2 >= 8 && room - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i / 2));
    const __m128i left = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    StoreNibbleColors(low, high, _mm_unpacklo_epi8(left, _mm_and_si128(bytes, nibble)), out + i);
  }
  for (; i < count; ++i) out[i] = tables.colors[NibbleAt(in, i)];
}

extern const RowKernels kSsse3Kernels = {
    .name = "SSSE3",
    .level = VectorLevel::kSsse3,
    .runsFrom = VectorLevel::kSsse3,
    .convert555 = Convert555RowSse2,
    .convertBitFields16 = ConvertBitFields16RowSse2,
    .convertBitFields32 = ConvertBitFields32RowSse2,
    .packRgb24 = PackRgb24RowSsse3,
    .packRgb32 = PackRgb32RowSse2,
    .convertPalette4 = ConvertPalette4RowSsse3,
    .convertPalette8 = ConvertPalette8RowSse2,
    .palette8TakesPairs = true,
    .fillRun = FillRunSse2,
    .expandLiteral8 = ExpandLiteral8Sse2,
    .expandLiteral4 = ExpandLiteral4Ssse3,
    .expandRuns8 = ExpandRuns8Sse2,
    .expandRuns4 = ExpandRuns4Sse2,  // with no literals: it leaves them to ExpandLiteral4Ssse3
};

}  // namespace zipgfx
