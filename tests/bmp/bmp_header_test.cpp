// The BMP header checks and the sizes they derive, over tool-made files and
// byte-built ones. Runs natively under ASan and UBSan too, so that every refusal is
// also checked for stray reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp/bmp_header.h"
#include "bmp/converted_bmp.h"
#include "bmp/lying_bmps.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;
using zipgfx::BmpCheck;
using zipgfx::BmpHeader;
using zipgfx::BmpLayout;
using zipgfx::BmpPath;
using zipgfx::ByteReader;
using zipgfx::Pixel565;
using zipgfx::PixelSpan;

TEST(BmpHeader, ToolFilesParseWithTheirOffsetsAndLayouts) {
  struct Case {
    const char* file;
    BmpLayout layout;
    std::uint32_t pixelOffset;
    std::uint32_t sourceRowSize;
    std::uint32_t imageSize;
  } const kCases[] = {
      {"im_rgb24_5x3.bmp", BmpLayout::kPacked24, 138, 16, 48},
      {"im_rgb565_5x3.bmp", BmpLayout::kCopy565, 138, 12, 36},
      {"im_rgb555_5x3.bmp", BmpLayout::kShift555, 138, 12, 36},
      {"im_bmp3_rgb24_5x3.bmp", BmpLayout::kPacked24, 54, 16, 48},
      {"pil_rgb24_5x3.bmp", BmpLayout::kPacked24, 54, 16, 48},
  };
  for (const Case& c : kCases) {
    const Bytes file = ReadFileBytes(FixturePath(std::string("bitmap/") + c.file));
    BmpHeader header;
    ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk) << c.file;
    EXPECT_EQ(header.width, 5) << c.file;
    EXPECT_EQ(header.height, 3) << c.file;
    EXPECT_EQ(header.layout, c.layout) << c.file;
    EXPECT_EQ(header.pixelOffset, c.pixelOffset) << c.file;
    EXPECT_EQ(header.evenWidth, 6u) << c.file;
    EXPECT_EQ(header.rowCount, 3u) << c.file;
    EXPECT_EQ(header.sourceRowSize, c.sourceRowSize) << c.file;
    EXPECT_EQ(header.resultRowSize, 12u) << c.file;
    EXPECT_EQ(header.resultSize, 36u) << c.file;
    EXPECT_EQ(header.imageSize, c.imageSize) << c.file;
    EXPECT_EQ(zipgfx::CheckBmpForPath(header, BmpPath::kRaw), BmpCheck::kOk) << c.file;
  }
}

TEST(BmpHeader, LyingFieldsAreRefused) {
  for (const LyingBmp& c : LyingBmps()) {
    BmpHeader header;
    EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(c.entry), c.raw ? BmpPath::kRaw : BmpPath::kConverted, &header), c.reason)
        << c.name;
  }
}

TEST(BmpHeader, SizeImageBeyondTheBitmapButInsideTheDataIsRefusedFor16Bits) {
  // 2 x 2 pixels of 8 bytes, with 16 more bytes after them: biSizeImage 24 is data,
  // but more than the bitmap holds.
  BmpSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.rows = Bytes(8 + 16, 0x42);
  spec.sizeImage = 24;
  BmpHeader header;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header),
            BmpCheck::kSizeImagePastBitmap);
  spec.sizeImage = 8;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header), BmpCheck::kOk);
  // 24-bit rows are larger than the bitmap's, so their biSizeImage may be too.
  spec.bitCount = 24;
  spec.sizeImage = 24;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header), BmpCheck::kOk);
}

TEST(BmpHeader, FortyByteHeadersTakeTheirRowsAfterTheMasksWhenBfOffBitsIsOutside) {
  Bytes bytes = Make565(2, 1, {{7, 8}});
  Patch32(&bytes, kOffBitsAt, 0xFFFFFFFF);
  const Converted result = Convert(bytes);
  ASSERT_EQ(result.check, BmpCheck::kOk);
  EXPECT_EQ(result.header.pixelOffset, 66u);
  EXPECT_EQ(result.pixels, (std::vector<Pixel565>{7, 8}));
}

}  // namespace

namespace {

Bytes WithOffBits(Bytes bytes, std::uint32_t offBits) {
  Patch32(&bytes, kOffBitsAt, offBits);
  return bytes;
}

}  // namespace

// Where the rows begin and how many colours the table has: bfOffBits when it lies
// after the headers and inside the entry (the table then ends there), else right
// after the table the header declares, which is 54 or 66 for 16- and 24-bit rows.
TEST(BmpHeader, RowsBeginAtBfOffBitsOrAfterTheDeclaredTable) {
  BmpSpec eight;
  eight.width = 4;
  eight.bitCount = 8;
  eight.clrUsed = 2;
  eight.colors = ColorTable({{1, 2, 3}, {4, 5, 6}});
  eight.rows = IndexRows({{0, 1, 1, 0}}, 8);
  const Bytes twoColors = MakeBmp(eight);  // rows at 62
  BmpSpec allColors = eight;
  allColors.clrUsed = 0;  // 256 declared, two written
  BmpSpec padded555;
  padded555.width = 2;
  padded555.rows = Bytes(4 + 12, 0x42);  // rows fit after 54 and after 66
  BmpSpec core = eight;
  core.infoSize = 12;
  core.colors = ColorTable({{1, 2, 3}, {4, 5, 6}}, true);
  struct Case {
    const char* name;
    Bytes entry;
    std::uint32_t pixelOffset;
    std::uint32_t colorCount;
  } const kCases[] = {
      {"8-bit, bfOffBits after the table", twoColors, 62, 2},
      {"8-bit, 256 declared, two before bfOffBits", MakeBmp(allColors), 62, 2},
      {"8-bit, bfOffBits 0", WithOffBits(twoColors, 0), 62, 2},
      {"8-bit, bfOffBits past the end", WithOffBits(twoColors, 0x7FFFFFFF), 62, 2},
      {"8-bit, bfOffBits inside the header", WithOffBits(twoColors, 50), 62, 2},
      {"8-bit, bfOffBits inside the table", WithOffBits(twoColors, 58), 58, 1},
      {"16-bit, bfOffBits 66 with the rows after it", WithOffBits(MakeBmp(padded555), 66), 66, 0},
      {"16-bit, bfOffBits 66 with no room after it", WithOffBits(Good16(2, 3), 66), 54, 0},
      {"OS/2 1.x, 3-byte entries", MakeBmp(core), 32, 2},
  };
  for (const Case& c : kCases) {
    BmpHeader header;
    ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(c.entry), BmpPath::kConverted, &header), BmpCheck::kOk) << c.name;
    EXPECT_EQ(header.pixelOffset, c.pixelOffset) << c.name;
    EXPECT_EQ(header.colorCount, c.colorCount) << c.name;
  }
}

// OS/2 headers: the 12-byte one has 16-bit width and height; one of 16 to 39 bytes is
// read as far as it reaches, the fields it leaves out being 0.
TEST(BmpHeader, Os2HeadersReadAsFarAsTheyReach) {
  struct Case {
    const char* name;
    std::uint32_t infoSize;
    std::uint32_t compression;  // as the 40-byte fields would hold it
    std::uint32_t clrUsed;
    BmpLayout layout;
    std::uint32_t colorCount;  // of the four colours written
  } const kCases[] = {
      {"12 bytes", 12, 0, 0, BmpLayout::kPalette4, 4},
      {"16 bytes: no compression field", 16, 2, 2, BmpLayout::kPalette4, 4},
      {"20 bytes: RLE4", 20, 2, 2, BmpLayout::kRle4, 4},
      {"32 bytes: no biClrUsed", 32, 0, 2, BmpLayout::kPalette4, 4},
      {"40 bytes: biClrUsed 2", 40, 0, 2, BmpLayout::kPalette4, 2},
      {"64 bytes: OS/2 2.x in full", 64, 0, 3, BmpLayout::kPalette4, 3},
  };
  for (const Case& c : kCases) {
    BmpSpec spec;
    spec.width = 0x1234;
    spec.height = 2;
    spec.bitCount = 4;
    spec.infoSize = c.infoSize;
    spec.compression = c.compression;
    spec.clrUsed = c.clrUsed;
    spec.colors = ColorTable({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, c.infoSize == 12);
    spec.rows = Bytes(2 * 0x91C, 0);
    const Bytes bytes = MakeBmp(spec);
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(zipgfx::ReadBmpDimensions(ReaderOf(bytes), &width, &height)) << c.name;
    EXPECT_EQ(width, 0x1234) << c.name;
    EXPECT_EQ(height, 2) << c.name;
    BmpHeader header;
    ASSERT_EQ(zipgfx::ParseBmpHeader(ReaderOf(bytes), &header), BmpCheck::kOk) << c.name;
    EXPECT_EQ(header.layout, c.layout) << c.name;
    EXPECT_EQ(header.colorCount, c.colorCount) << c.name;
    EXPECT_EQ(header.colorSize, c.infoSize == 12 ? 3u : 4u) << c.name;
    EXPECT_EQ(header.colorOffset, 14 + c.infoSize) << c.name;
    // Only the whole info header gives the dimensions.
    const Bytes cut(bytes.begin(), bytes.begin() + (c.infoSize < 40 ? 14 + c.infoSize : 54) - 1);
    EXPECT_FALSE(zipgfx::ReadBmpDimensions(ReaderOf(cut), &width, &height)) << c.name;
  }
}

// Every biSize has a kind. No header is shorter than 16 bytes but the 12-byte one, and
// such a size is read as the 40-byte header, as this library read every header before
// it read biSize. Every size above 40, of a known header or not, is a longer header:
// its masks at 54, inside it, and its rows only at bfOffBits, which must lie at or after
// its end.
TEST(BmpHeader, EveryInfoHeaderSizeIsReadAsItsKind) {
  struct Case {
    std::uint32_t infoSize;
    bool longer;
  } const kCases[] = {
      {0, false},  {1, false},  {11, false}, {13, false}, {15, false}, {40, false},
      {52, true},  {56, true},  {64, true},  {65, true},  {100, true}, {107, true},
      {108, true}, {109, true}, {123, true}, {124, true}, {125, true}, {1000, true},
  };
  for (const Case& c : kCases) {
    BmpSpec spec;
    spec.width = 2;
    spec.compression = 3;
    spec.infoSize = c.infoSize;
    spec.masks = std::array<std::uint32_t, 3>{0x0F00, 0x00F0, 0x000F};
    spec.rows = Rows16({{0x0FFF, 0x0800}});
    const Bytes bytes = MakeBmp(spec);
    const std::string name = "biSize " + std::to_string(c.infoSize);
    const Converted result = Convert(bytes);
    ASSERT_EQ(result.check, BmpCheck::kOk) << name;
    EXPECT_EQ(result.header.infoSize, c.infoSize) << name;
    EXPECT_EQ(result.header.infoKind, c.longer ? zipgfx::BmpInfoKind::kLong : zipgfx::BmpInfoKind::kStandard) << name;
    EXPECT_EQ(result.header.pixelOffset, c.longer ? 14 + c.infoSize : 66u) << name;
    EXPECT_EQ(result.header.colorOffset, c.longer ? 14 + c.infoSize : 66u) << name;
    ExpectPixels(result.pixels, {0xF79E, 0x8000}, 2, name);
    // Without bfOffBits only a header of up to 40 bytes has a place for its rows.
    EXPECT_EQ(Convert(WithOffBits(bytes, 0)).check, c.longer ? BmpCheck::kBadPixelOffset : BmpCheck::kOk) << name;
    // bfOffBits inside the headers: a longer header has its rows nowhere else.
    const Converted inside = Convert(WithOffBits(bytes, 54));
    EXPECT_EQ(inside.check, c.longer ? BmpCheck::kBadPixelOffset : BmpCheck::kOk) << name;
    if (!c.longer) {
      EXPECT_EQ(inside.header.pixelOffset, 66u) << name;
    }
  }
}
