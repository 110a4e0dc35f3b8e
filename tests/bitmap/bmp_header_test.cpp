// The BMP header checks and the sizes they derive, over tool-made files and
// byte-built ones. Runs natively under ASan and UBSan too, so that every refusal is
// also checked for stray reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap/bmp_builder.h"
#include "bitmap/bmp_header.h"
#include "bitmap/converted_bmp.h"
#include "bitmap/lying_bmps.h"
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
using zipgfx::RowCode;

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
    EXPECT_EQ(zipgfx::DescribeBmpCheck(
                  zipgfx::ReadBmpHeader(ReaderOf(c.entry), c.raw ? BmpPath::kRaw : BmpPath::kConverted, &header)),
              std::string(c.reason))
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
            BmpCheck::kSizeImageTooLarge);
  spec.sizeImage = 8;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header), BmpCheck::kOk);
  // 24-bit rows are larger than the bitmap's, so their biSizeImage may be too.
  spec.bitCount = 24;
  spec.sizeImage = 24;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header), BmpCheck::kOk);
}

TEST(BmpHeader, FortyByteHeadersIgnoreBfOffBits) {
  Bytes bytes = Make565(2, 1, {{7, 8}});
  Patch32(&bytes, kOffBitsAt, 0xFFFFFFFF);
  const Converted result = Convert(bytes);
  ASSERT_EQ(result.check, BmpCheck::kOk);
  EXPECT_EQ(result.header.pixelOffset, 66u);
  EXPECT_EQ(result.pixels, (std::vector<Pixel565>{7, 8}));
}

}  // namespace
