// zipgfx bitmap on the sample archive: the bitmap UnzipBitmap makes of each stored
// layout, written back out as a 5-6-5 BMP file, pixel for pixel.
#include <gtest/gtest.h>

#include <functional>

#include "sample/sample_content.h"
#include "tools/bmp_reader.h"
#include "tools/program_runner.h"

namespace {

using namespace zipgfx_test;
namespace sample = zipgfx::sample;

const std::string kSample = sample::kArchiveName;

// 5-5-5 data is widened channel by channel to 8 bits by a shift of 3 and then
// packed: green keeps no lowest bit.
std::uint16_t Expected565From555(sample::Rgb colour) {
  const unsigned r5 = colour.red >> 3;
  const unsigned g5 = colour.green >> 3;
  const unsigned b5 = colour.blue >> 3;
  const unsigned r8 = r5 << 3, g8 = g5 << 3, b8 = b5 << 3;
  return static_cast<std::uint16_t>((r8 & 0xF8) << 8 | (g8 & 0xFC) << 3 | b8 >> 3);
}

std::uint16_t Expected565(sample::Rgb colour) {
  return static_cast<std::uint16_t>((colour.red & 0xF8) << 8 | (colour.green & 0xFC) << 3 | colour.blue >> 3);
}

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
    OutputPath output("bitmap-layout.bmp");
    const ProgramResult result = RunZipgfx({"bitmap", kSample, c.entry, "-o", output.Narrow()});
    ASSERT_EQ(result.exitCode, 0u) << c.entry << ": " << result.err;
    EXPECT_EQ(std::string(result.out.begin(), result.out.end()), "width 48 height 48\n") << c.entry;
    std::string problem;
    const BmpPicture picture = ReadBmp(ReadWholeFile(output.Wide()), &problem);
    ASSERT_EQ(problem, "") << c.entry;
    ASSERT_EQ(picture.width, sample::kBadgeWidth) << c.entry;
    ASSERT_EQ(picture.height, sample::kBadgeHeight) << c.entry;
    EXPECT_EQ(picture.bitCount, 16) << c.entry;
    EXPECT_EQ(picture.compression, 3u) << c.entry;
    EXPECT_EQ(picture.masks[0], 0xF800u) << c.entry;
    EXPECT_EQ(picture.masks[1], 0x07E0u) << c.entry;
    EXPECT_EQ(picture.masks[2], 0x001Fu) << c.entry;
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
  EXPECT_EQ(picture.At(24, 24), 0xFFDFu);
  EXPECT_EQ(picture.At(0, 0), 0xF81Fu);
}

}  // namespace
