// zipgfx bitmap on the sample archive: the bitmap UnzipBitmap makes of each stored
// layout, written back out as a 5-6-5 BMP file, pixel for pixel.
#include <gtest/gtest.h>

#include <functional>

#include "sample/sample_content.h"
#include "support/zip_builder.h"
#include "tools/bmp_reader.h"
#include "tools/program_runner.h"

namespace {

using namespace zipgfx_test;
namespace sample = zipgfx::sample;

const std::string kSample = sample::kArchiveName;

// 5-5-5 data is widened channel by channel to 8 bits by a shift of 3 and then
// packed: green keeps no lowest bit.
std::uint16_t Expected565From555(sample::Rgb colour) {
  // White shows the loss: each 255 shifts down to 31 and back up to 248, and 0xF800 | 0x07C0 |
  // 0x001F gives 0xFFDF, where packing 255 directly gives 0xFFFF.
  const unsigned r5 = colour.red >> 3;
  const unsigned g5 = colour.green >> 3;
  const unsigned b5 = colour.blue >> 3;
  const unsigned r8 = r5 << 3, g8 = g5 << 3, b8 = b5 << 3;
  return static_cast<std::uint16_t>((r8 & 0xF8) << 8 | (g8 & 0xFC) << 3 | b8 >> 3);
}

// Packs the 8-bit channels without the 5-bit detour, so green keeps six bits: a green of 4 becomes
// 0x0020 here but 0 in Expected565From555. It serves the 24-bit entry too, whose channels are cut
// to 5-6-5 only once.
std::uint16_t Expected565(sample::Rgb colour) {
  return static_cast<std::uint16_t>((colour.red & 0xF8) << 8 | (colour.green & 0xFC) << 3 | colour.blue >> 3);
}

// Pairs an entry with the packing its stored layout should lead to. The packing starts from the
// badge's original colour, so the expectation never depends on the bytes in the archive.
struct BitmapCase {
  const char* entry;
  std::function<std::uint16_t(sample::Rgb)> expected;
};

TEST(BitmapCommand, WritesTheConvertedPixelsOfEveryLayout) {
  const BitmapCase cases[] = {
      {sample::kBadge565Name, Expected565},
      {sample::kBadge555Name, Expected565From555},
      {sample::kBadge24Name, Expected565},
  };
  for (const BitmapCase& c : cases) {
    // Constructed anew for each entry: it deletes any leftover file first and its own file at the
    // end of the pass, so a run that writes nothing cannot pass on the previous entry's picture.
    OutputPath output("bitmap-layout.bmp");
    const ProgramResult result = RunZipgfx({"bitmap", kSample, c.entry, "-o", output.Narrow()});
    ASSERT_EQ(result.exitCode, 0u) << c.entry << ": " << result.err;
    EXPECT_EQ(std::string(result.out.begin(), result.out.end()), "width 48 height 48\n") << c.entry;
    std::string problem;
    const BmpPicture picture = ReadBmp(ReadWholeFile(output.Wide()), &problem);
    // This has to stop the test, because after a failed read the pixels may be missing and At does
    // no bounds check. The two size checks below likewise keep x and y inside the badge.
    ASSERT_EQ(problem, "") << c.entry;
    ASSERT_EQ(picture.width, sample::kBadgeWidth) << c.entry;
    ASSERT_EQ(picture.height, sample::kBadgeHeight) << c.entry;
    EXPECT_EQ(picture.bitCount, 16) << c.entry;
    // Compression 3 means the channel masks follow the header. ReadBmp fills in masks for this
    // value only and otherwise leaves them zero, so the three mask checks depend on it.
    EXPECT_EQ(picture.compression, 3u) << c.entry;
    EXPECT_EQ(picture.masks[0], 0xF800u) << c.entry;
    EXPECT_EQ(picture.masks[1], 0x07E0u) << c.entry;
    EXPECT_EQ(picture.masks[2], 0x001Fu) << c.entry;
    // Both loops stop after five wrong pixels of an entry, so a wrong conversion gives a readable
    // log instead of up to 2304 failures, and the next entry is still tested.
    int wrong = 0;
    for (int y = 0; y < picture.height && wrong < 5; ++y) {
      for (int x = 0; x < picture.width && wrong < 5; ++x) {
        const std::uint16_t expected = c.expected(sample::BadgePixel(x, y));
        if (picture.At(x, y) != expected) {
          ++wrong;
          ADD_FAILURE() << c.entry << " pixel (" << x << ", " << y << "): 0x" << std::hex << picture.At(x, y)
                        << ", expected 0x" << expected;
        }
      }
    }
  }
}

TEST(BitmapCommand, FiveFiveFiveWhiteLosesOnlyTheLowestGreenBit) {
  OutputPath output("bitmap-555.bmp");
  const ProgramResult result = RunZipgfx({"bitmap", kSample, sample::kBadge555Name, "-o", output.Narrow()});
  ASSERT_EQ(result.exitCode, 0u) << result.err;
  std::string problem;
  const BmpPicture picture = ReadBmp(ReadWholeFile(output.Wide()), &problem);
  ASSERT_EQ(problem, "");
  // (24, 24) lies on the white tick, (0, 0) on the magenta ground.
  ASSERT_EQ(sample::BadgePixel(24, 24), sample::kBadgeTick);
  // Red and blue are 31 and green is 62 instead of 63: 31 << 11 | 62 << 5 | 31.
  EXPECT_EQ(picture.At(24, 24), 0xFFDFu);
  // Magenta has no green to lose, so its value is the same as when packed directly.
  EXPECT_EQ(picture.At(0, 0), 0xF81Fu);
}

TEST(BitmapCommand, RawPathHandsTheStored565RowsOver) {
  OutputPath output("bitmap-raw.bmp");
  const ProgramResult result = RunZipgfx({"bitmap", kSample, sample::kBadge565Name, "--raw", "-o", output.Narrow()});
  ASSERT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(std::string(result.out.begin(), result.out.end()), "width 48 height 48\n");
  std::string problem;
  const BmpPicture picture = ReadBmp(ReadWholeFile(output.Wide()), &problem);
  ASSERT_EQ(problem, "");
  // The loops below run to a fixed 48 and At is unchecked, so a smaller picture must end the test
  // here.
  ASSERT_EQ(picture.width, 48);
  ASSERT_EQ(picture.height, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      ASSERT_EQ(picture.At(x, y), sample::PackPixel565(sample::BadgePixel(x, y))) << "pixel (" << x << ", " << y << ")";
    }
  }
}

// A 5-6-5 BMP three pixels wide and two high, each row padded with one pixel.
Bytes MakeOddWidthBmp(std::int32_t height) {
  // 66 bytes come before the pixels: 14 of file header, 40 of info header and 12 of masks. A row
  // of three 2-byte pixels takes 6 bytes and is padded to 8, so two rows add 16. Fields not
  // patched below stay zero.
  Bytes bmp(66 + 16, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Patch32(&bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  Patch32(&bmp, 10, 66);
  Patch32(&bmp, 14, 40);
  Patch32(&bmp, 18, 3);
  // The cast keeps the bit pattern, so -2 is stored as 0xFFFFFFFE and reads back as -2 when taken
  // as signed.
  Patch32(&bmp, 22, static_cast<std::uint32_t>(height));
  Patch16(&bmp, 26, 1);
  Patch16(&bmp, 28, 16);
  Patch32(&bmp, 30, 3);
  Patch32(&bmp, 34, 16);
  Patch32(&bmp, 54, 0xF800);
  Patch32(&bmp, 58, 0x07E0);
  Patch32(&bmp, 62, 0x001F);
  // Listed in file order. The fourth value of each row is the padding, and no real pixel shares
  // its value.
  const std::uint16_t rows[2][4] = {{0xF800, 0x07E0, 0x001F, 0xFFFF}, {0x1234, 0x5678, 0x9ABC, 0xFFFF}};
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 4; ++x) Patch16(&bmp, 66 + 8 * r + 2 * x, rows[r][x]);
  }
  return bmp;
}

// The file's width is what OUT.bmp gets, not the padding column of the even-width
// bitmap; a negative height is reported as stored and turns the rows over.
TEST(BitmapCommand, OddWidthIsWrittenAtTheReportedWidth) {
  // For height 2 the first stored row is expected on top, for -2 the second. That is the reverse
  // of how ReadBmp orders the rows of the output file, so the two conventions must not be mixed up
  // when changing these values.
  const struct {
    std::int32_t height;
    const char* printed;
    std::uint32_t topLeft;
  } cases[] = {{2, "width 3 height 2\n", 0xF800}, {-2, "width 3 height -2\n", 0x1234}};
  for (const auto& c : cases) {
    TempFile archive(ZipBuilder().Add("odd.bmp", MakeOddWidthBmp(c.height), 8).Build());
    OutputPath output("bitmap-odd.bmp");
    const ProgramResult result = RunZipgfx({"bitmap", archive.Path(), "odd.bmp", "-o", output.Narrow()});
    ASSERT_EQ(result.exitCode, 0u) << c.printed << result.err;
    EXPECT_EQ(std::string(result.out.begin(), result.out.end()), c.printed);
    std::string problem;
    const BmpPicture picture = ReadBmp(ReadWholeFile(output.Wide()), &problem);
    ASSERT_EQ(problem, "") << c.printed;
    EXPECT_EQ(picture.width, 3) << c.printed;
    // ReadBmp drops the sign of the height, so both cases expect 2; only the printed line tells
    // them apart by sign.
    EXPECT_EQ(picture.height, 2) << c.printed;
    EXPECT_EQ(picture.At(0, 0), c.topLeft) << c.printed;
  }
}

}  // namespace
