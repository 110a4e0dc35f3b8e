/*
 * Builds small well-formed BMP entries in memory and then spoils them, so that a known check has
 * to refuse each result. The builders fill a BmpSpec and hand it to MakeBmp; the two helpers then
 * overwrite a 32-bit header field or cut the tail off. LyingBmps pairs the spoiled bytes with a
 * load path and the expected BmpCheck. Huge dimensions exist in the header alone, so no case needs
 * a large allocation.
 */
#include "bmp/lying_bmps.h"

#include "support/bmp_builder.h"
#include "support/zip_builder.h"

namespace zipgfx_test {

using zipgfx::BmpCheck;

// The size is worked out in 32-bit arithmetic before the cast, so width and height must stay
// small; extreme values are patched into a finished entry instead. A negative height gets as many
// row bytes as its absolute value.
Bytes Good16(std::int32_t width, std::int32_t height) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  // Rows of 2-byte pixels are padded to 4 bytes by rounding the width up to even: width 3 gives (3
  // + 1) / 2 * 4 = 8 bytes, and the default 2 x 2 gives 4 * 2 = 8 in total.
  spec.rows = Bytes(static_cast<std::size_t>((width + 1) / 2 * 4 * (height < 0 ? -height : height)), 0x42);
  return MakeBmp(spec);
}

// Works on its own copy, so one good entry can serve several cases and calls can be nested to
// change two fields. The row bytes keep their old length, which is what makes a patched dimension
// a lie.
Bytes Patched32(Bytes bytes, std::size_t offset, std::uint32_t value) {
  Patch32(&bytes, offset, value);
  return bytes;
}

// Leaves the header as it was, still promising the rows that were cut. Callers pass a size below
// the current one, since resize would otherwise append bytes.
Bytes Truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<LyingBmp> LyingBmps() {
  BmpSpec long565;
  long565.width = 2;
  long565.height = 2;
  long565.compression = 3;
  // The longer info header moves the rows beyond byte 54, so a bfOffBits of 54 points into the
  // header.
  long565.infoSize = 124;
  long565.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
  long565.rows = Bytes(16, 0x42);
  const Bytes longHeader = MakeBmp(long565);

  BmpSpec rgb24;
  rgb24.width = 3;
  rgb24.height = 2;
  rgb24.bitCount = 24;
  // Three pixels take 9 bytes, padded to 12, so two rows are 24 bytes; a biSizeImage of 25 is the
  // first value past them.
  rgb24.rows = Bytes(24, 0x42);
  const Bytes good24 = MakeBmp(rgb24);

  // 4-4-4 bit fields, 2 x 2, and the same with 8 bytes after its rows, so that a
  // biSizeImage can lie inside the entry but past the bitmap's 8 bytes.
  BmpSpec fields444;
  fields444.width = 2;
  fields444.height = 2;
  fields444.compression = 3;
  fields444.masks = std::array<std::uint32_t, 3>{0x0F00, 0x00F0, 0x000F};
  fields444.rows = Bytes(8, 0x42);
  const Bytes masks444 = MakeBmp(fields444);
  fields444.rows = Bytes(16, 0x42);
  const Bytes masks444Trailing = MakeBmp(fields444);

  Bytes noBm = Good16();
  // The first signature byte stays right, so a check of that byte alone would let this entry
  // through.
  noBm[1] = 'A';
  const Bytes masked = Make565(2, 2, {{1, 2}, {3, 4}});

  // The huge sizes sit at or beyond the point where 32-bit products wrap: 0x10000 * 0x8000 pixels
  // * 2 bytes is exactly 2^32, and width 2^31-1 rounds up to 2^31, which two rows bring to 2^32. A
  // biSize of 0xFFFFFFF8 plus the 14-byte file header would wrap to 6. A bfOffBits equal to the
  // entry's size passes the offset check and fails for its rows, while one more fails as an
  // offset.
  return {
      {"empty entry", Bytes(), kConverted, BmpCheck::kNoSignature},
      {"no BM", noBm, kConverted, BmpCheck::kNoSignature},
      {"only BM", BytesOf("BM"), kConverted, BmpCheck::kTooShort},
      {"53 bytes", Truncated(Good16(), 53), kConverted, BmpCheck::kTooShort},
      {"bit fields without all masks", Truncated(masked, 65), kConverted, BmpCheck::kMasksMissing},
      {"width 0", Patched32(Good16(), kWidthAt, 0), kConverted, BmpCheck::kBadWidth},
      {"negative width", Patched32(Good16(), kWidthAt, 0xFFFFFFFE), kConverted, BmpCheck::kBadWidth},
      {"height 0", Patched32(Good16(), kHeightAt, 0), kConverted, BmpCheck::kBadHeight},
      {"height INT32_MIN", Patched32(Good16(), kHeightAt, 0x80000000), kConverted, BmpCheck::kBadHeight},
      {"pixel count 2^32", Patched32(Patched32(Good16(), kWidthAt, 0x10000), kHeightAt, 0x10000), kConverted,
       BmpCheck::kSizeBeyond32Bits},
      {"byte count 2^32", Patched32(Patched32(Good16(), kWidthAt, 0x10000), kHeightAt, 0x8000), kRaw,
       BmpCheck::kSizeBeyond32Bits},
      {"odd width 2^31-1 by 2", Patched32(Patched32(Good16(), kWidthAt, 0x7FFFFFFF), kHeightAt, 2), kConverted,
       BmpCheck::kSizeBeyond32Bits},
      {"24-bit row past 4 GiB", Patched32(good24, kWidthAt, 0x60000000), kConverted, BmpCheck::kSizeBeyond32Bits},
      {"height 2^31-1", Patched32(Good16(), kHeightAt, 0x7FFFFFFF), kRaw, BmpCheck::kSizeBeyond32Bits},
      {"huge width, rows missing", Patched32(Good16(), kWidthAt, 0x100000), kConverted, BmpCheck::kRowsMissing},
      {"huge height, rows missing", Patched32(Good16(), kHeightAt, 0x10000), kRaw, BmpCheck::kRowsMissing},
      {"16-bit RLE compression", Patched32(Good16(), kCompressionAt, 1), kConverted, BmpCheck::kBadCompression},
      {"16-bit compression 4", Patched32(Good16(), kCompressionAt, 4), kRaw, BmpCheck::kBadCompression},
      {"bfOffBits past the end", Patched32(longHeader, kOffBitsAt, 0x7FFFFFF0), kConverted, BmpCheck::kBadPixelOffset},
      {"bfOffBits one past the end",
       Patched32(longHeader, kOffBitsAt, static_cast<std::uint32_t>(longHeader.size() + 1)), kConverted,
       BmpCheck::kBadPixelOffset},
      {"bfOffBits inside the header", Patched32(longHeader, kOffBitsAt, 54), kConverted, BmpCheck::kBadPixelOffset},
      {"bfOffBits 0", Patched32(longHeader, kOffBitsAt, 0), kRaw, BmpCheck::kBadPixelOffset},
      {"biSize overflowing", Patched32(longHeader, kInfoSizeAt, 0xFFFFFFF8), kConverted, BmpCheck::kInfoHeaderPastEnd},
      {"bfOffBits at the end: no rows",
       Patched32(longHeader, kOffBitsAt, static_cast<std::uint32_t>(longHeader.size())), kConverted,
       BmpCheck::kRowsMissing},
      {"16-bit last row short", Truncated(Good16(), 54 + 7), kConverted, BmpCheck::kRowsMissing},
      {"16-bit last row short, raw", Truncated(Good16(), 54 + 7), kRaw, BmpCheck::kRowsMissing},
      {"16-bit rows only", Truncated(Good16(), 54), kRaw, BmpCheck::kRowsMissing},
      {"height larger than the rows", Patched32(Good16(), kHeightAt, 3), kConverted, BmpCheck::kRowsMissing},
      {"negative height larger than the rows", Patched32(Good16(), kHeightAt, 0xFFFFFFFD), kConverted,
       BmpCheck::kRowsMissing},
      {"24-bit last row's padding missing", Truncated(good24, good24.size() - 1), kConverted, BmpCheck::kRowsMissing},
      {"24-bit rows short, raw", Truncated(good24, good24.size() - 12), kRaw, BmpCheck::kRowsMissing},
      {"4-4-4 last row short", Truncated(masks444, masks444.size() - 1), kConverted, BmpCheck::kRowsMissing},
      {"biSizeImage past the data", Patched32(Good16(), kSizeImageAt, 17), kConverted, BmpCheck::kSizeImagePastData},
      {"biSizeImage 2^32-1", Patched32(Good16(), kSizeImageAt, 0xFFFFFFFF), kConverted, BmpCheck::kSizeImagePastData},
      {"24-bit biSizeImage past the data", Patched32(good24, kSizeImageAt, 25), kConverted,
       BmpCheck::kSizeImagePastData},
      {"4-4-4 biSizeImage past the bitmap, inside the entry", Patched32(masks444Trailing, kSizeImageAt, 12), kConverted,
       BmpCheck::kSizeImagePastBitmap},
      {"negative height, raw", Patched32(Good16(), kHeightAt, 0xFFFFFFFE), kRaw, BmpCheck::kNegativeHeight},
  };
}

}  // namespace zipgfx_test
