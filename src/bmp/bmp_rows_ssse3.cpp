// The SSSE3 level of the vector rows: the byte shuffles of 24-bit rows and of 4-bit
// index rows.
#include "bmp/bmp_rows_x86.h"

namespace zipgfx {

#ifdef ZIPGFX_X86_ROWS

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

#else  // no vector code on this architecture: the callers keep to the scalar loops

std::size_t PackRgb24RowSsse3(const std::uint8_t*, Pixel565*, std::size_t) { return 0; }
std::size_t ConvertPalette4RowSsse3(const NibblePalette&, const std::uint8_t*, Pixel565*, std::size_t) { return 0; }

#endif

}  // namespace zipgfx
