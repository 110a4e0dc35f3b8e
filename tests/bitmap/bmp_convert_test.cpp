// The portable BMP code: header checks, derived sizes and the converters, over
// tool-made files and byte-built ones. Runs natively under ASan and UBSan too, so
// that every refusal and every "only what fits" is also checked for stray reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/bmp_builder.h"
#include "bitmap/bmp_convert.h"
#include "bitmap/bmp_header.h"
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

ByteReader ReaderOf(const Bytes& bytes) { return ByteReader(bytes.data(), bytes.size()); }

// Pixels are compared as this text so that a failure prints 0xF79E rather than 63390. %04X sets a
// minimum width, so a 32-bit mask still prints all its digits.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

// The converted path's result of an entry, with guard words after the bitmap's
// memory that no converter may touch.
constexpr Pixel565 kGuard = 0xBEEF;
constexpr std::size_t kGuardCount = 8;

// For a refused entry, check holds the reason, pixels is empty and written is 0. For an accepted
// one, a pixel that the converter left alone still reads kGuard.
struct Converted {
  BmpCheck check = BmpCheck::kOk;
  BmpHeader header;
  std::vector<Pixel565> pixels;  // resultSize / 2 pixels
  std::size_t written = 0;
};

// Reads the header for the path, then runs that path's converter into memory filled with kGuard.
// The span covers resultSize / 2 pixels, so the words behind it must come back unchanged. Skipped
// pixels inside the span keep kGuard too, which is how the tests below recognise a partial or
// empty conversion.
Converted Convert(const Bytes& entry, BmpPath path = BmpPath::kConverted) {
  Converted result;
  result.check = zipgfx::ReadBmpHeader(ReaderOf(entry), path, &result.header);
  // Leaving here keeps the fields of a refused header from sizing the allocation below.
  if (result.check != BmpCheck::kOk) return result;
  std::vector<Pixel565> memory(result.header.resultSize / 2 + kGuardCount, kGuard);
  const PixelSpan span{memory.data(), result.header.resultSize / 2};
  result.written = path == BmpPath::kConverted ? zipgfx::ConvertBmpPixels(result.header, ReaderOf(entry), span)
                                               : zipgfx::FillRawBmpPixels(result.header, ReaderOf(entry), span);
  for (std::size_t i = 0; i < kGuardCount; ++i) EXPECT_EQ(memory[span.size + i], kGuard) << "guard " << i;
  // Cuts the guard words off once they are checked, so that pixels has exactly the bitmap's length
  // and can be compared with an expected vector.
  memory.resize(span.size);
  result.pixels = memory;
  return result;
}

// The 16-bit words stored in a tool's file, row by row as stored.
std::vector<std::uint16_t> StoredWords(const Bytes& file, std::uint32_t offset, std::size_t count) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i < count; ++i) words.push_back(Get16(file, offset + 2 * i));
  return words;
}

// The source image of the tool fixtures: 5 x 3, top row first.
std::vector<Bgr> SourcePixels() {
  const Bytes ppm = ReadFileBytes(FixturePath("bitmap/source_5x3.ppm"));
  // The fixture's header must be exactly these 11 bytes; a comment line or other spacing in the
  // PPM would shift every pixel read after it.
  const std::size_t start = std::string("P6\n5 3\n255\n").size();
  std::vector<Bgr> pixels;
  // PPM stores red, green, blue, while Bgr starts with blue, hence the reversed indexes. The bound
  // i + 2 drops an incomplete triplet at the end.
  for (std::size_t i = start; i + 2 < ppm.size(); i += 3) pixels.push_back({ppm[i + 2], ppm[i + 1], ppm[i]});
  return pixels;
}

// Keeps the top 5, 6 and 5 bits and drops the rest without rounding. Red 16, green 4, blue 8 give
// 0x1000 | 0x0020 | 0x0001 = 0x1021. It does not call the library's packer, so the expected pixels
// stay independent of the code they check.
Pixel565 Pack(const Bgr& p) {
  return static_cast<Pixel565>((p.red & 0xF8) << 8 | (p.green & 0xFC) << 3 | p.blue >> 3);
}

// What a 24-bit file of the source becomes: its stored rows are bottom-up, and the
// first stored row is the top of the result; the sixth column repeats the fifth.
std::vector<Pixel565> ExpectedFromSource() {
  const std::vector<Bgr> source = SourcePixels();
  std::vector<Pixel565> expected;
  // Counts down because the PPM is top-down: expected[0] is source[10], the left pixel of the last
  // source row. Three rows of 5 + 1 columns make 18 pixels.
  for (int row = 2; row >= 0; --row) {
    for (int x = 0; x < 5; ++x) expected.push_back(Pack(source[row * 5 + x]));
    expected.push_back(expected.back());
  }
  return expected;
}

// The size assertion has to come first: it leaves this function before the loop could index past a
// shorter actual. It leaves only this function, so the calling test goes on. evenWidth serves the
// message alone: index 7 at width 6 is reported as pixel (1, 1).
void ExpectPixels(const std::vector<Pixel565>& actual, const std::vector<Pixel565>& expected, std::size_t evenWidth,
                  const std::string& name) {
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Hex(actual[i]), Hex(expected[i])) << name << ": pixel (" << i % evenWidth << ", " << i / evenWidth << ")";
  }
}

// Width 5 is rounded up to 6 columns, so a result row takes 12 bytes and three rows 36. Stored
// 24-bit rows are 15 bytes padded to 16, 48 in all; stored 16-bit rows are 10 bytes padded to 12,
// 36 in all. Pixel offset 54 is 14 + 40, while 138 needs a longer info header.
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
    // The header was read for the converted path; the same parsed fields are now put to the raw
    // path's check, which must accept these layouts as well.
    EXPECT_EQ(zipgfx::CheckBmpForPath(header, BmpPath::kRaw), BmpCheck::kOk) << c.file;
  }
}

// All three files hold the same source image, two with rows at 54 and one at 138, so one expected
// result serves them all and a wrong row offset shows as wrong pixels. 24-bit rows are packed on
// the raw path too, so both paths must write the same 18 pixels.
TEST(BmpConvert, ToolFilesOf24BitsPackTheSourceOnBothPaths) {
  for (const char* file : {"im_rgb24_5x3.bmp", "im_bmp3_rgb24_5x3.bmp", "pil_rgb24_5x3.bmp"}) {
    const Bytes bytes = ReadFileBytes(FixturePath(std::string("bitmap/") + file));
    for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
      const Converted result = Convert(bytes, path);
      ASSERT_EQ(result.check, BmpCheck::kOk) << file;
      EXPECT_EQ(result.written, 18u) << file;
      ExpectPixels(result.pixels, ExpectedFromSource(), 6,
                   std::string(file) + (path == BmpPath::kRaw ? " raw" : " converted"));
    }
  }
}

TEST(BmpConvert, ToolFileOf565IsCopiedAsStoredOnBothPaths) {
  const Bytes bytes = ReadFileBytes(FixturePath("bitmap/im_rgb565_5x3.bmp"));
  // The words ImageMagick stored, bottom source row first, padding pixel included.
  const std::vector<Pixel565> kStored = {0x19EF, 0xC638, 0x0000, 0xF7DE, 0x5585, 0x0000,  //
                                         0x79F8, 0x08E5, 0xFBE0, 0x001E, 0x64BE, 0x0000,  //
                                         0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x0000};
  // Checks the fixture before the converter, so that a replaced file fails here and is not taken
  // for a conversion error. 138 is the file's row offset and 18 is 6 columns by 3 rows.
  ASSERT_EQ(StoredWords(bytes, 138, 18), kStored);
  for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
    const Converted result = Convert(bytes, path);
    ASSERT_EQ(result.check, BmpCheck::kOk);
    ExpectPixels(result.pixels, kStored, 6, path == BmpPath::kRaw ? "raw" : "converted");
  }
}

// The converted path must give 5-6-5 words while the raw path hands over the 5-5-5 words as
// stored. The first word, 0x0CEF, is red 3, green 7, blue 15 and widens to 0x1800 | 0x01C0 |
// 0x000F = 0x19CF. The 5-6-5 file has 0x19EF in that place, because its sixth green bit was kept.
TEST(BmpConvert, ToolFileOf555IsWidenedOnTheConvertedPathOnly) {
  const Bytes bytes = ReadFileBytes(FixturePath("bitmap/im_rgb555_5x3.bmp"));
  const std::vector<Pixel565> kStored = {0x0CEF, 0x6318, 0x0000, 0x7BDE, 0x2AA5, 0x0000,  //
                                         0x3CF8, 0x0465, 0x7DE0, 0x001E, 0x325E, 0x0000,  //
                                         0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x0000};
  ASSERT_EQ(StoredWords(bytes, 138, 18), kStored);
  std::vector<Pixel565> widened;
  for (Pixel565 word : kStored) {
    const unsigned red = word >> 10 & 31, green = word >> 5 & 31, blue = word & 31;
    widened.push_back(static_cast<Pixel565>(red << 11 | green << 6 | blue));
  }
  EXPECT_EQ(widened[15], 0xFFDF);  // white: red and blue all ones, green's low bit 0
  EXPECT_EQ(widened[12], 0xF800);
  ExpectPixels(Convert(bytes).pixels, widened, 6, "converted");
  ExpectPixels(Convert(bytes, BmpPath::kRaw).pixels, kStored, 6, "raw");
}

// Three 16-bit pixels take 6 bytes, padded to 8, so the fourth column comes from the row's
// padding. 0xABCD and 0x0F0F stand there to show that 16-bit layouts take the stored word, unlike
// 24-bit ones, which repeat the last pixel.
TEST(BmpConvert, Width3Of565GivesFourColumnsWithThePaddingPixel) {
  const Bytes bytes = Make565(3, 2, {{0x1111, 0x2222, 0x3333, 0xABCD}, {0x4444, 0x5555, 0x6666, 0x0F0F}});
  for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
    const Converted result = Convert(bytes, path);
    ASSERT_EQ(result.check, BmpCheck::kOk);
    EXPECT_EQ(result.header.evenWidth, 4u);
    EXPECT_EQ(result.header.pixelOffset, 66u);
    ExpectPixels(result.pixels, {0x1111, 0x2222, 0x3333, 0xABCD, 0x4444, 0x5555, 0x6666, 0x0F0F}, 4, "width 3");
  }
}

// With biSizeImage 0 the length is computed: 3 rows of 4 bytes give 12. With 6, three pixels are
// copied, ending in the middle of the second row, since the block copy does not round to whole
// rows. The pixels after them keep kGuard.
TEST(BmpConvert, SizeImageZeroCopiesTheComputedLengthAndASmallerOneOnlyItsBytes) {
  const std::vector<std::vector<std::uint16_t>> rows = {{1, 2}, {3, 4}, {5, 6}};
  Bytes bytes = Make565(2, 3, rows);
  Converted all = Convert(bytes);
  EXPECT_EQ(all.header.imageSize, 12u);
  ExpectPixels(all.pixels, {1, 2, 3, 4, 5, 6}, 2, "biSizeImage 0");
  Put32(&bytes, kSizeImageAt, 6);  // three pixels' worth
  const Converted part = Convert(bytes);
  EXPECT_EQ(part.written, 3u);
  ExpectPixels(part.pixels, {1, 2, 3, kGuard, kGuard, kGuard}, 2, "biSizeImage 6");
}

// The stored bytes are blue 0x10, green 0x20, red 0x30: 0x30 >> 3 is 6, 0x20 >> 2 is 8 and 0x10 >>
// 3 is 2. The row's fourth byte is padding of 0xA5, which must not leak into the extra column.
TEST(BmpConvert, The24BitExampleGivesRed6Green8Blue2) {
  BmpSpec spec;
  spec.width = 1;
  spec.bitCount = 24;
  spec.rows = Rows24({{{0x10, 0x20, 0x30}}});
  for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
    const Converted result = Convert(MakeBmp(spec), path);
    ASSERT_EQ(result.check, BmpCheck::kOk);
    ASSERT_EQ(result.pixels.size(), 2u);
    EXPECT_EQ(result.pixels[0] >> 11, 6);
    EXPECT_EQ(result.pixels[0] >> 5 & 63, 8);
    EXPECT_EQ(result.pixels[0] & 31, 2);
    EXPECT_EQ(result.pixels[1], result.pixels[0]) << "extra column repeats the last pixel";
  }
}

// The expected words come from moving each channel to the top of 8 bits, with zeros below, and
// then keeping the top 5, 6 or 5. A 4-bit 15 becomes 0xF0, so 4-4-4 white is 30, 60, 30, or
// 0xF79E, and not 0xFFFF. A channel wider than 8 bits loses its low bits first: 0x0200 of 10 bits
// becomes 0x80 and then red 16. A mask with no bits in the low 16 gives channel 0.
TEST(BmpConvert, BitFieldMasksOfEveryKind) {
  struct Case {
    const char* name;
    std::uint32_t red, green, blue;
    std::uint16_t value;
    Pixel565 expected;
  } const kCases[] = {
      {"4-4-4 white", 0x0F00, 0x00F0, 0x000F, 0x0FFF, 0xF79E},
      {"4-4-4 red 8", 0x0F00, 0x00F0, 0x000F, 0x0800, 0x8000},
      {"4-4-4 blue 1", 0x0F00, 0x00F0, 0x000F, 0x0001, 0x0002},
      {"5-5-5 as bit fields, white", 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0xFFDF},
      {"6-5-5 green 1", 0x003F, 0x07C0, 0xF800, 0x0040, 0x0040},
      {"blue-first 5-6-5", 0x001F, 0x07E0, 0xF800, 0xF800, 0x001F},
      {"zero blue mask", 0xF800, 0x07E0, 0x0000, 0xFFFF, 0xFFE0},
      {"all masks zero", 0, 0, 0, 0xFFFF, 0x0000},
      {"10-bit red keeps its top 8 bits", 0x03FF, 0x0000, 0x0000, 0x0200, 0x8000},
      {"10-bit red, all set", 0x03FF, 0x0000, 0x0000, 0x03FF, 0xF800},
      {"16-bit gray in every channel", 0xFFFF, 0xFFFF, 0xFFFF, 0x8000, 0x8410},
      {"mask above the 16 bits", 0xFFFF0000, 0x07E0, 0x001F, 0xFFFF, 0x07FF},
      {"2-bit channels", 0x0030, 0x000C, 0x0003, 0x0015, 0x4208},
  };
  for (const Case& c : kCases) {
    const auto scales = zipgfx::MakeBitFieldScales(c.red, c.green, c.blue);
    EXPECT_EQ(Hex(zipgfx::ConvertBitFieldPixel(scales, c.value)), Hex(c.expected)) << c.name;
    // Through a whole file as well, with the masks read from offset 54.
    BmpSpec spec;
    // Two 16-bit pixels fill a 4-byte row exactly, so the second pixel checked below is a real
    // column and not padding.
    spec.width = 2;
    spec.compression = 3;
    spec.masks = std::array<std::uint32_t, 3>{c.red, c.green, c.blue};
    spec.rows = Rows16({{c.value, c.value}});
    const Converted result = Convert(MakeBmp(spec));
    ASSERT_EQ(result.check, BmpCheck::kOk) << c.name;
    EXPECT_EQ(Hex(result.pixels[1]), Hex(c.expected)) << c.name;
  }
}

// Converting by shifts must agree with the general mask conversion for all 65536 words. Bit 15
// belongs to none of the three masks, so both must ignore it: 0xFFFF gives 0xFFDF just as 0x7FFF
// does. The counter has 32 bits because a 16-bit one would wrap from 0xFFFF to 0 and the loop
// would not end.
TEST(BmpConvert, Shift555MatchesTheBitFieldConversionForEveryValue) {
  const auto scales = zipgfx::MakeBitFieldScales(0x7C00, 0x03E0, 0x001F);
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
    const auto word = static_cast<std::uint16_t>(value);
    ASSERT_EQ(zipgfx::Convert555Pixel(word), zipgfx::ConvertBitFieldPixel(scales, word)) << Hex(value);
  }
}

// Compression 0 at 16 bits means 5-5-5 without stored masks, so the rows start at 54 and not at
// 66. The fourth word is padding but is converted like the others: 0x03E0 is green 31, which moves
// up one bit to 0x07C0.
TEST(BmpConvert, BiRgb16IsFiveFiveFiveAndOddWidthsConvertThePaddingPixel) {
  BmpSpec spec;
  spec.width = 3;
  spec.rows = Rows16({{0x7FFF, 0x001F, 0x7C00, 0x03E0}});
  const Converted result = Convert(MakeBmp(spec));
  ASSERT_EQ(result.check, BmpCheck::kOk);
  EXPECT_EQ(result.header.layout, BmpLayout::kShift555);
  EXPECT_EQ(result.header.pixelOffset, 54u);
  ExpectPixels(result.pixels, {0xFFDF, 0x001F, 0xF800, 0x07C0}, 4, "5-5-5 white, blue, red, green");
}

// Three pixels take 9 bytes, padded to 12 with 0xA5. A converter that read the padding as a fourth
// pixel would give 0xA534 where the first row expects 0xF800 again, and one that skipped too few
// bytes would start the second row on wrong colours.
TEST(BmpConvert, OddWidth24BitRepeatsTheLastPixelAndSkipsRowPadding) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.bitCount = 24;
  spec.rows = Rows24({{{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}}, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}, {8, 4, 16}}});
  const Converted result = Convert(MakeBmp(spec));
  ASSERT_EQ(result.check, BmpCheck::kOk);
  EXPECT_EQ(result.header.sourceRowSize, 12u);
  ExpectPixels(result.pixels, {0x001F, 0x07E0, 0xF800, 0xF800, 0x0000, 0xFFFF, 0x1021, 0x1021}, 4, "24-bit width 3");
}

// The rows start at 14 + 108 + 10 = 132. The gap bytes are zero, so a reader that took the rows
// directly after the header, at 122, would give black pixels instead of 0xF79E and 0x8000.
TEST(BmpConvert, HeaderLongerThan40TakesRowsAtOffBitsAndMasksAt54) {
  BmpSpec spec;
  spec.width = 2;
  spec.compression = 3;
  spec.infoSize = 108;
  spec.gap = 10;  // rows after a gap that only bfOffBits tells
  spec.masks = std::array<std::uint32_t, 3>{0x0F00, 0x00F0, 0x000F};
  spec.rows = Rows16({{0x0FFF, 0x0800}});
  const Converted result = Convert(MakeBmp(spec));
  ASSERT_EQ(result.check, BmpCheck::kOk);
  EXPECT_EQ(result.header.pixelOffset, 14u + 108u + 10u);
  ExpectPixels(result.pixels, {0xF79E, 0x8000}, 2, "108-byte header");
}

// The two paths treat these layouts differently. On the converted path the header is accepted and
// the converter reports 0 pixels, so the four pixels of the 3-wide row (rounded up to 4) still
// hold kGuard. The raw path refuses the entry with kNotHandedOver before any conversion.
TEST(BmpConvert, UnconvertedLayoutsWriteNothingAndTheRawPathRefusesThem) {
  struct Case {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::size_t rowBytes;
  } const kCases[] = {{"8-bit", 8, 0, 4 + 1024}, {"32-bit", 32, 0, 12}, {"32-bit bit fields", 32, 3, 12},
                      {"24-bit bit fields", 24, 3, 12}, {"1-bit", 1, 0, 4}};
  for (const Case& c : kCases) {
    BmpSpec spec;
    spec.width = 3;
    spec.bitCount = c.bitCount;
    spec.compression = c.compression;
    if (c.compression == 3) spec.masks = std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    spec.rows = Bytes(c.rowBytes, 0x77);
    const Converted result = Convert(MakeBmp(spec));
    ASSERT_EQ(result.check, BmpCheck::kOk) << c.name;
    EXPECT_EQ(result.header.layout, BmpLayout::kUnconverted) << c.name;
    EXPECT_EQ(result.written, 0u) << c.name;
    EXPECT_EQ(result.pixels, std::vector<Pixel565>(4, kGuard)) << c.name;
    EXPECT_EQ(Convert(MakeBmp(spec), BmpPath::kRaw).check, BmpCheck::kNotHandedOver) << c.name;
  }
}

TEST(BmpConvert, ConvertersWriteOnlyWhatFits) {
  BmpSpec spec;
  spec.width = 2;
  spec.height = 3;
  spec.rows = Rows16({{0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}});
  const Bytes bytes = MakeBmp(spec);
  BmpHeader header;
  // This header describes three full rows, 6 pixels. The calls below pass a smaller destination or
  // a shorter source with it, so the converters have to bound themselves by the span and the
  // reader, not by the header alone.
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(bytes), BmpPath::kConverted, &header), BmpCheck::kOk);
  // A destination of three pixels takes one whole row.
  std::vector<Pixel565> small(3, kGuard);
  // After the first row of two pixels one pixel of room is left, too little for the second row, so
  // the third word must stay kGuard.
  EXPECT_EQ(zipgfx::ConvertBmpPixels(header, ReaderOf(bytes), PixelSpan{small.data(), small.size()}), 2u);
  EXPECT_EQ(small, (std::vector<Pixel565>{0xFFDF, 0xFFDF, kGuard}));
  // A source cut inside the second row gives one row.
  std::vector<Pixel565> full(6, kGuard);
  // Headers of 54 bytes, one stored row of 4 bytes, then 3 of the second row's 4.
  const ByteReader cut(bytes.data(), 54 + 4 + 3);
  EXPECT_EQ(zipgfx::ConvertBmpPixels(header, cut, PixelSpan{full.data(), full.size()}), 2u);
  // And the 24-bit packer and the block copy likewise.
  spec.bitCount = 24;
  spec.rows = Rows24({{{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}});
  const Bytes packed = MakeBmp(spec);
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(packed), BmpPath::kConverted, &header), BmpCheck::kOk);
  // The row functions want a reader that starts at the first row, hence + 54, while
  // ConvertBmpPixels takes the whole entry. Two 24-bit pixels are stored in 8 bytes. The 7 bytes
  // left for the second row include its 6 pixel bytes, yet the row is not converted, because a row
  // counts only with its padding.
  EXPECT_EQ(zipgfx::PackRgb24Rows(header, ByteReader(packed.data() + 54, 8 + 7), PixelSpan{full.data(), 6}), 2u);
  // The block copy takes the smallest of the source, the given length and the destination, in
  // whole pixels: 5 source bytes hold 2 pixels, and on the next line a destination of 3 is the
  // limit.
  EXPECT_EQ(zipgfx::CopyPixelBlock(ByteReader(packed.data(), 5), 100, PixelSpan{full.data(), 6}), 2u);
  EXPECT_EQ(zipgfx::CopyPixelBlock(ReaderOf(packed), 100, PixelSpan{full.data(), 3}), 3u);
  // An empty span without memory must give 0 pixels and no write.
  EXPECT_EQ(zipgfx::ConvertBmpPixels(header, ReaderOf(packed), PixelSpan{}), 0u);
}

TEST(BmpHeader, LyingFieldsAreRefused) {
  for (const LyingBmp& c : LyingBmps()) {
    BmpHeader header;
    // The reasons are compared as text, so a mismatch prints which check refused the entry. Having
    // std::string on one side makes this a comparison of contents rather than of pointers.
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
  // The boundary case: a biSizeImage equal to the bitmap's 2 x 2 x 2 = 8 bytes is still accepted.
  spec.sizeImage = 8;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header), BmpCheck::kOk);
  // 24-bit rows are larger than the bitmap's, so their biSizeImage may be too.
  spec.bitCount = 24;
  // Two stored 24-bit rows of 8 bytes make 16, so 24 exceeds even the rows. It is accepted because
  // the 24 data bytes after the header cover it.
  spec.sizeImage = 24;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(MakeBmp(spec)), BmpPath::kConverted, &header), BmpCheck::kOk);
}

TEST(BmpHeader, FortyByteHeadersIgnoreBfOffBits) {
  Bytes bytes = Make565(2, 1, {{7, 8}});
  // For a 40-byte header the rows follow from the header's own size and the masks, 14 + 40 + 12 =
  // 66, so an offset far past the file's end changes nothing. The test of a 108-byte header above
  // shows the opposite rule for longer ones.
  Put32(&bytes, kOffBitsAt, 0xFFFFFFFF);
  const Converted result = Convert(bytes);
  ASSERT_EQ(result.check, BmpCheck::kOk);
  EXPECT_EQ(result.header.pixelOffset, 66u);
  EXPECT_EQ(result.pixels, (std::vector<Pixel565>{7, 8}));
}

// Every truncation of the tool files, and every header byte set to a few extreme
// values: whatever is accepted converts inside its buffers (the sanitizers and the
// guard words watch), whatever is refused is refused before a byte of pixels is read.
TEST(BmpConvert, DamagedToolFilesNeverReachOutside) {
  for (const char* file : {"im_rgb24_5x3.bmp", "im_rgb565_5x3.bmp", "im_rgb555_5x3.bmp", "pil_rgb24_5x3.bmp"}) {
    const Bytes original = ReadFileBytes(FixturePath(std::string("bitmap/") + file));
    // The bound is inclusive, so the run goes from an empty entry to the undamaged file. The
    // returned results are dropped: what counts is the guard check inside Convert and the absence
    // of stray accesses.
    for (std::size_t size = 0; size <= original.size(); ++size) {
      // A copy of exactly that size, so that ASan sees any read past it.
      const Bytes cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(size));
      for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) Convert(cut, path);
    }
    // 70 bytes cover both headers, the masks at 54 to 65 and a few bytes beyond. Every fixture
    // must be longer than that, since damaged[offset] is not bounds-checked.
    for (std::size_t offset = 0; offset < 70; ++offset) {
      for (std::uint8_t value : {0x00, 0x01, 0x03, 0x10, 0x7F, 0x80, 0xFE, 0xFF}) {
        Bytes damaged = original;
        damaged[offset] = value;
        for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
          BmpHeader header;
          // Convert allocates resultSize bytes, and a damaged width or height may pass the checks
          // with a huge one. The header is therefore read once here, so that results above 1 MiB
          // can be left out before Convert reads it again.
          if (zipgfx::ReadBmpHeader(ReaderOf(damaged), path, &header) != BmpCheck::kOk) continue;
          if (header.resultSize > (1u << 20)) continue;  // accepted, but too large to allocate here
          Convert(damaged, path);
        }
      }
    }
  }
}

// The vector rows, held to the scalar loops. Every level this processor runs is
// checked (on a processor with AVX2 that is SSE2, SSSE3 and AVX2), each against the
// scalar converter of the same image.

std::vector<RowCode> VectorCodes() {
  // The comparison needs the RowCode values to rise with the processor's level, so that each level
  // includes the ones before it. kScalar is not listed because it is the reference. If the list is
  // empty, the loops over it have nothing to compare.
  std::vector<RowCode> codes;
  for (RowCode code : {RowCode::kSse2, RowCode::kSsse3, RowCode::kAvx2}) {
    if (code <= zipgfx::RowCodeOfProcessor()) codes.push_back(code);
  }
  return codes;
}

// The channel masks the bit-field rows are checked with: the usual layouts, masks of
// more than 8 bits, zero masks, masks above the 16 bits and scattered bits.
struct MaskCase {
  const char* name;
  std::uint32_t red, green, blue;
};
// The 4-4-4 row has to stay first: the width and alignment test takes kMaskCases[0] for its
// bit-field rows.
const MaskCase kMaskCases[] = {
    {"4-4-4", 0x0F00, 0x00F0, 0x000F},
    {"5-5-5", 0x7C00, 0x03E0, 0x001F},
    {"5-6-5", 0xF800, 0x07E0, 0x001F},
    {"blue-first 5-6-5", 0x001F, 0x07E0, 0xF800},
    {"6-5-5", 0x003F, 0x07C0, 0xF800},
    {"1-5-5 with alpha bit", 0x8000, 0x03E0, 0x001F},
    {"10-bit red", 0x03FF, 0x0000, 0x0000},
    {"10-6-0", 0xFFC0, 0x003F, 0x0000},
    {"16-bit gray", 0xFFFF, 0xFFFF, 0xFFFF},
    {"12-bit overlapping", 0xFFF0, 0x0FFF, 0x0FF0},
    {"zero blue", 0xF800, 0x07E0, 0x0000},
    {"all zero", 0, 0, 0},
    {"above 16 bits", 0xFFFF0000, 0x0001FFE0, 0x001F},
    {"2-bit", 0x0030, 0x000C, 0x0003},
    {"scattered", 0x8421, 0x4210, 0x2108},
    {"1-bit each", 0x0004, 0x0002, 0x0001},
};

// The 16-bit converter of a layout, at one RowCode.
enum class Layout16 { k555, kBitFields };
// Calls the row functions directly, so the caller and not the header's layout picks the
// conversion, and code picks the instruction set. That lets one header parsed as 5-5-5 serve every
// mask case. source must start at the first pixel row; masks is ignored for k555.
std::size_t Convert16(Layout16 layout, const MaskCase& masks, const BmpHeader& header, const ByteReader& source,
                      PixelSpan destination, RowCode code) {
  if (layout == Layout16::k555) return zipgfx::Convert555Rows(header, source, destination, code);
  return zipgfx::ConvertBitFieldRows(header, zipgfx::MakeBitFieldScales(masks.red, masks.green, masks.blue), source,
                                     destination, code);
}

// Converts header's rows with the source copied to sourceOffset bytes into a buffer
// of exactly its size and the destination at destinationOffset pixels into one with
// guard words after it; returns the destination pixels (guards checked).
std::vector<Pixel565> ConvertPlaced(const std::function<std::size_t(const ByteReader&, PixelSpan)>& convert,
                                    const Bytes& rows, std::size_t pixels, std::size_t sourceOffset,
                                    std::size_t destinationOffset, const std::string& name) {
  // Filler stands only in front of the rows. Nothing follows them, so a read past the last row
  // leaves the allocation and ASan reports it.
  Bytes placed(sourceOffset + rows.size(), 0x5A);
  std::copy(rows.begin(), rows.end(), placed.begin() + static_cast<std::ptrdiff_t>(sourceOffset));
  std::vector<Pixel565> memory(destinationOffset + pixels + kGuardCount, kGuard);
  // The source moves by bytes, so offsets 1 and 3 give odd addresses; the destination moves by
  // whole pixels, 2 bytes at a time. Vector code that assumed aligned memory would fail at some of
  // these places.
  const ByteReader source(placed.data() + sourceOffset, rows.size());
  const std::size_t written = convert(source, PixelSpan{memory.data() + destinationOffset, pixels});
  EXPECT_EQ(written, pixels) << name;
  for (std::size_t i = 0; i < destinationOffset; ++i) EXPECT_EQ(memory[i], kGuard) << name << ": guard before " << i;
  for (std::size_t i = 0; i < kGuardCount; ++i) {
    EXPECT_EQ(memory[destinationOffset + pixels + i], kGuard) << name << ": guard after " << i;
  }
  return std::vector<Pixel565>(memory.begin() + static_cast<std::ptrdiff_t>(destinationOffset),
                               memory.begin() + static_cast<std::ptrdiff_t>(destinationOffset + pixels));
}

// Every width of 1 to 70 (odd widths have a last column from the padding on 16 bits
// and a repeated one on 24), three rows, the source and the destination each placed
// at four alignments: every level gives the scalar loop's pixels.
TEST(BmpVectorRows, EveryWidthAndAlignmentGivesTheScalarPixels) {
  const std::vector<RowCode> codes = VectorCodes();
  for (std::int32_t width = 1; width <= 70; ++width) {
    for (int kind = 0; kind < 3; ++kind) {
      BmpSpec spec;
      spec.width = width;
      spec.height = 3;
      spec.bitCount = kind == 2 ? 24 : 16;
      if (kind == 1) {
        spec.compression = 3;
        spec.masks = std::array<std::uint32_t, 3>{0x0F00, 0x00F0, 0x000F};
      }
      // Stored rows are rounded up to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
      // 4 words, 16 bytes.
      const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * spec.bitCount + 31) / 32 * 4;
      // kind stays below 3, so width * 3 + kind differs for each pair of width and kind, and every
      // image asks for noise of its own.
      spec.rows = MakeNoise(3 * rowSize, static_cast<std::uint32_t>(width * 3 + kind));
      const Bytes file = MakeBmp(spec);
      BmpHeader header;
      ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk);
      const Bytes rows(file.begin() + header.pixelOffset, file.end());
      const std::size_t pixels = header.resultSize / 2;
      auto converter = [&](RowCode code) {
        // kind and code are captured by value. code is a parameter of the outer lambda and is gone
        // when the returned one runs, so a reference to it would dangle. header outlives both and
        // is captured by reference.
        return [&header, kind, code](const ByteReader& source, PixelSpan destination) {
          if (kind == 2) return zipgfx::PackRgb24Rows(header, source, destination, code);
          return Convert16(kind == 0 ? Layout16::k555 : Layout16::kBitFields, kMaskCases[0], header, source,
                           destination, code);
        };
      };
      const char* const kKinds[] = {"5-5-5", "4-4-4", "24-bit"};
      // The reference is made once per image, without offsets; where the rows lie in memory must
      // not change a pixel, so it serves all 16 placements of each level.
      const std::vector<Pixel565> expected =
          ConvertPlaced(converter(RowCode::kScalar), rows, pixels, 0, 0, "scalar");
      for (RowCode code : codes) {
        for (std::size_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset) {
          for (std::size_t destinationOffset = 0; destinationOffset < 4; ++destinationOffset) {
            const std::string name = std::string(kKinds[kind]) + " " + zipgfx::DescribeRowCode(code) + " width " +
                                     std::to_string(width) + " source +" + std::to_string(sourceOffset) +
                                     " destination +" + std::to_string(destinationOffset);
            const std::vector<Pixel565> actual =
                ConvertPlaced(converter(code), rows, pixels, sourceOffset, destinationOffset, name);
            ExpectPixels(actual, expected, header.evenWidth, name);
            // Stops at the first placement that fails. With three levels there are 70 x 3 x 3 x 16
            // = 10080 runs, and a single fault would be reported again in a great many of them.
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

// An image of 256 x 256 holding every 16-bit value once, converted by every level:
// 5-5-5, and each mask case as bit fields, against the one-pixel functions.
TEST(BmpVectorRows, Every16BitValueGivesTheScalarPixel) {
  std::vector<std::vector<std::uint16_t>> words(256, std::vector<std::uint16_t>(256));
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
    // Value 0x1234 goes to row 0x12, column 0x34. 256 columns of 2 bytes need no padding, so the
    // flat index of a result pixel equals the value it came from, which the check of pixels[value]
    // below relies on.
    words[value >> 8][value & 0xFF] = static_cast<std::uint16_t>(value);
  }
  BmpSpec spec;
  spec.width = 256;
  spec.height = 256;
  spec.rows = Rows16(words);
  BmpHeader header;
  const Bytes file = MakeBmp(spec);
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk);
  const ByteReader rows = zipgfx::PixelRowsOf(header, ReaderOf(file));
  std::vector<Pixel565> pixels(65536);
  for (RowCode code : VectorCodes()) {
    // Entry 0 selects the 5-5-5 row code through i == 0 below. The entries after it run as bit
    // fields, among them the same 5-5-5 masks again.
    std::vector<MaskCase> cases = {{"5-5-5 rows", 0x7C00, 0x03E0, 0x001F}};
    cases.insert(cases.end(), std::begin(kMaskCases), std::end(kMaskCases));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const MaskCase& masks = cases[i];
      const Layout16 layout = i == 0 ? Layout16::k555 : Layout16::kBitFields;
      const auto scales = zipgfx::MakeBitFieldScales(masks.red, masks.green, masks.blue);
      // Without this refill, a pixel that a conversion skipped could pass with the result of the
      // case or level before it.
      std::fill(pixels.begin(), pixels.end(), kGuard);
      ASSERT_EQ(Convert16(layout, masks, header, rows, PixelSpan{pixels.data(), pixels.size()}, code), 65536u);
      for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
        const auto word = static_cast<std::uint16_t>(value);
        const Pixel565 expected =
            layout == Layout16::k555 ? zipgfx::Convert555Pixel(word) : zipgfx::ConvertBitFieldPixel(scales, word);
        ASSERT_EQ(Hex(pixels[value]), Hex(expected))
            << masks.name << " " << zipgfx::DescribeRowCode(code) << ": value " << Hex(value);
      }
    }
  }
}

// Masks drawn at random (any bits of the 32, as a file may hold them), every value.
TEST(BmpVectorRows, RandomMasksGiveTheScalarPixels) {
  std::vector<std::uint16_t> row(65536);
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) row[value] = static_cast<std::uint16_t>(value);
  const Bytes bytes = Rows16({row});
  BmpHeader header;
  // No file is parsed here. The header is filled by hand with what one row of 65536 pixels needs,
  // so the row function sees every 16-bit value in a single row, and pixels[value] again belongs
  // to value.
  header.width = 65536;
  header.evenWidth = 65536;
  header.rowCount = 1;
  header.sourceRowSize = 2 * 65536;
  // A fixed start makes each run draw the same masks, so a failure can be repeated.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after few steps; bit 0 simply alternates.
    // Shifting right by 8 puts better bits at the bottom, where the 16-bit channels are, and the
    // other term mixes the low half into the top.
    return state >> 8 ^ state << 16;
  };
  std::vector<Pixel565> pixels(65536);
  for (int trial = 0; trial < 24; ++trial) {
    // Sparse masks as often as dense ones.
    const std::uint32_t red = next() & (trial % 2 != 0 ? next() : 0xFFFFFFFFu);
    const std::uint32_t green = next() & (trial % 2 != 0 ? next() : 0xFFFFFFFFu);
    // ANDing two draws leaves about a quarter of the bits set. In every third trial blue is
    // confined to the low 16 bits instead, so that it is not mostly spent on bits a pixel does not
    // have. The two calls may run in either order, but & gives the same mask both ways.
    const std::uint32_t blue = next() & (trial % 3 != 0 ? next() : 0x0000FFFFu);
    const auto scales = zipgfx::MakeBitFieldScales(red, green, blue);
    for (RowCode code : VectorCodes()) {
      ASSERT_EQ(zipgfx::ConvertBitFieldRows(header, scales, ReaderOf(bytes), PixelSpan{pixels.data(), pixels.size()},
                                            code),
                65536u);
      for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
        ASSERT_EQ(Hex(pixels[value]), Hex(zipgfx::ConvertBitFieldPixel(scales, static_cast<std::uint16_t>(value))))
            << "masks " << Hex(red) << " " << Hex(green) << " " << Hex(blue) << " " << zipgfx::DescribeRowCode(code)
            << ": value " << Hex(value);
      }
    }
  }
}

// The row functions themselves at every length of 0 to 70, from sources of exactly
// their pixels' bytes (ASan sees any read past them) at four alignments: each
// converts a whole number of vectors, leaves fewer than one vector to the caller,
// writes nothing past what it reports and gives the scalar pixels.
TEST(BmpVectorRows, RowFunctionsReadAndWriteOnlyTheirPixels) {
  using RowRun = std::function<std::size_t(const std::uint8_t*, Pixel565*, std::size_t)>;
  using PixelOf = std::function<Pixel565(const std::uint8_t*)>;
  const auto scales = zipgfx::MakeBitFieldScales(0x0F00, 0x00F0, 0x000F);
  // The vector rows take the scales in this prepared form, while the scalar reference uses the
  // scales themselves. Both stem from the same masks, so their pixels must agree.
  const auto lanes = zipgfx::MakeBitFieldLanes(scales);
  const PixelOf pixel555 = [](const std::uint8_t* p) {
    // The word is put together from two bytes, low byte first, because the source may start at an
    // odd address: 0x34, 0x12 gives 0x1234.
    return zipgfx::Convert555Pixel(static_cast<std::uint16_t>(p[0] | p[1] << 8));
  };
  const PixelOf pixel444 = [&scales](const std::uint8_t* p) {
    return zipgfx::ConvertBitFieldPixel(scales, static_cast<std::uint16_t>(p[0] | p[1] << 8));
  };
  // Stored pixels are blue, green, red, while PackPixel565 takes red first.
  const PixelOf pixel24 = [](const std::uint8_t* p) { return zipgfx::PackPixel565(p[2], p[1], p[0]); };
  // Binds the lanes, so that the bit-field functions take the same three arguments as the others
  // and fit into one table. lanes is held by reference and has to outlive the table.
  const RowRun bitFieldsSse2 = [&lanes](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertBitFieldRowSse2(lanes, in, out, width);
  };
  const RowRun bitFieldsAvx2 = [&lanes](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertBitFieldRowAvx2(lanes, in, out, width);
  };
  struct RowFunction {
    const char* name;
    RowCode needs;
    std::size_t step;           // pixels per vector
    std::size_t bytesPerPixel;  // 2 or 3
    RowRun run;
    PixelOf scalar;
  } const kFunctions[] = {
      {"5-5-5 SSE2", RowCode::kSse2, 8, 2, zipgfx::Convert555RowSse2, pixel555},
      {"5-5-5 AVX2", RowCode::kAvx2, 16, 2, zipgfx::Convert555RowAvx2, pixel555},
      {"4-4-4 SSE2", RowCode::kSse2, 8, 2, bitFieldsSse2, pixel444},
      {"4-4-4 AVX2", RowCode::kAvx2, 16, 2, bitFieldsAvx2, pixel444},
      {"24-bit SSSE3", RowCode::kSsse3, 8, 3, zipgfx::PackRgb24RowSsse3, pixel24},
      {"24-bit AVX2", RowCode::kAvx2, 16, 3, zipgfx::PackRgb24RowAvx2, pixel24},
  };
  for (const RowFunction& f : kFunctions) {
    // A function beyond the processor's level must not even be called: its instructions would end
    // the whole run with an illegal instruction.
    if (f.needs > zipgfx::RowCodeOfProcessor()) continue;
    for (std::size_t width = 0; width <= 70; ++width) {
      for (std::size_t offset = 0; offset < 4; ++offset) {
        const std::string name =
            std::string(f.name) + " width " + std::to_string(width) + " +" + std::to_string(offset);
        const std::size_t bytes = width * f.bytesPerPixel;
        // The extra byte keeps the request from being empty at width 0; it is not copied. Widths
        // stay below 100, so width + 100 * offset differs for each pair.
        const Bytes noise = MakeNoise(bytes + 1, static_cast<std::uint32_t>(width + 100 * offset));
        // Heap blocks of exactly the bytes the function may touch.
        const auto in = std::make_unique<std::uint8_t[]>(offset + bytes);
        std::copy(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(bytes), in.get() + offset);
        // There are no guard words behind the output: the block ends with the last pixel, so a
        // vector stored too far is left to ASan. The same holds for the source. At width 8 a
        // 24-bit row is 24 bytes, and a 16-byte load from byte 16 would read 8 too many.
        const auto out = std::make_unique<Pixel565[]>(offset + width);
        std::fill(out.get(), out.get() + offset + width, kGuard);
        const std::uint8_t* source = in.get() + offset;
        const std::size_t done = f.run(source, out.get() + offset, width);
        // Together the three checks leave one possible count, width rounded down to a multiple of
        // step. At width 23 that is 16 for both step sizes; at width 7 it is 0.
        EXPECT_EQ(done % f.step, 0u) << name;
        EXPECT_LE(done, width) << name;
        EXPECT_LT(width - done, f.step) << name;
        for (std::size_t x = 0; x < offset; ++x) EXPECT_EQ(out[x], kGuard) << name << ": before, pixel " << x;
        for (std::size_t x = 0; x < width; ++x) {
          // From done on, the pixels are the caller's to convert and must still be kGuard. At
          // width 23, pixels 0 to 15 are compared with the scalar result and 16 to 22 with the
          // guard.
          const Pixel565 expected = x < done ? f.scalar(source + f.bytesPerPixel * x) : kGuard;
          EXPECT_EQ(Hex(out[offset + x]), Hex(expected)) << name << ": pixel " << x;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace
