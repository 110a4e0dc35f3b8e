// The portable BMP converters over tool-made files and byte-built ones. Runs natively
// under ASan and UBSan too, so that every "only what fits" is also checked for stray
// reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bmp/bmp_channels.h"
#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_rows.h"
#include "bmp/bmp_run_lengths.h"
#include "bmp/converted_bmp.h"
#include "bmp/layout_bmps.h"
#include "bmp/tested_kernels.h"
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
using zipgfx::RowKernels;

// The 16-bit words stored in a tool's file, row by row as stored.
std::vector<std::uint16_t> StoredWords(const Bytes& file, std::uint32_t offset, std::size_t count) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i < count; ++i) words.push_back(Get16(file, offset + 2 * i));
  return words;
}

// The source image of the tool fixtures: 5 x 3, top row first.
std::vector<Bgr> SourcePixels() {
  const Bytes ppm = ReadFileBytes(FixturePath("bitmap/source_5x3.ppm"));
  const std::size_t start = std::string("P6\n5 3\n255\n").size();
  std::vector<Bgr> pixels;
  for (std::size_t i = start; i + 2 < ppm.size(); i += 3) pixels.push_back({ppm[i + 2], ppm[i + 1], ppm[i]});
  return pixels;
}

Pixel565 Pack(const Bgr& p) { return static_cast<Pixel565>((p.red & 0xF8) << 8 | (p.green & 0xFC) << 3 | p.blue >> 3); }

// What a 24-bit file of the source becomes: its stored rows are bottom-up, and the
// first stored row is the top of the result; the sixth column repeats the fifth.
std::vector<Pixel565> ExpectedFromSource() {
  const std::vector<Bgr> source = SourcePixels();
  std::vector<Pixel565> expected;
  for (int row = 2; row >= 0; --row) {
    for (int x = 0; x < 5; ++x) expected.push_back(Pack(source[row * 5 + x]));
    expected.push_back(expected.back());
  }
  return expected;
}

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
  ASSERT_EQ(StoredWords(bytes, 138, 18), kStored);
  for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
    const Converted result = Convert(bytes, path);
    ASSERT_EQ(result.check, BmpCheck::kOk);
    ExpectPixels(result.pixels, kStored, 6, path == BmpPath::kRaw ? "raw" : "converted");
  }
}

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

TEST(BmpConvert, SizeImageZeroCopiesTheComputedLengthAndASmallerOneOnlyItsBytes) {
  const std::vector<std::vector<std::uint16_t>> rows = {{1, 2}, {3, 4}, {5, 6}};
  Bytes bytes = Make565(2, 3, rows);
  Converted all = Convert(bytes);
  EXPECT_EQ(all.header.imageSize, 12u);
  ExpectPixels(all.pixels, {1, 2, 3, 4, 5, 6}, 2, "biSizeImage 0");
  Patch32(&bytes, kSizeImageAt, 6);  // three pixels' worth
  const Converted part = Convert(bytes);
  EXPECT_EQ(part.written, 3u);
  ExpectPixels(part.pixels, {1, 2, 3, kGuard, kGuard, kGuard}, 2, "biSizeImage 6");
}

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
    spec.width = 2;
    spec.compression = 3;
    spec.masks = std::array<std::uint32_t, 3>{c.red, c.green, c.blue};
    spec.rows = Rows16({{c.value, c.value}});
    const Converted result = Convert(MakeBmp(spec));
    ASSERT_EQ(result.check, BmpCheck::kOk) << c.name;
    EXPECT_EQ(Hex(result.pixels[1]), Hex(c.expected)) << c.name;
  }
}

TEST(BmpConvert, Shift555MatchesTheBitFieldConversionForEveryValue) {
  const auto scales = zipgfx::MakeBitFieldScales(0x7C00, 0x03E0, 0x001F);
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
    const auto word = static_cast<std::uint16_t>(value);
    ASSERT_EQ(zipgfx::Convert555Pixel(word), zipgfx::ConvertBitFieldPixel(scales, word)) << Hex(value);
  }
}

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

// Every layout of the table, with its exact pixels, and the raw path, which hands over
// only 16-bit rows and (packed) 24-bit rows.
TEST(BmpConvert, EveryLayoutGivesItsExactPixels) {
  for (const LayoutBmp& c : LayoutBmps()) {
    const Converted result = Convert(c.entry);
    ASSERT_EQ(result.check, BmpCheck::kOk) << c.name;
    EXPECT_EQ(result.header.width, c.width) << c.name;
    EXPECT_EQ(result.header.height, c.height) << c.name;
    EXPECT_EQ(result.written, result.pixels.size()) << c.name;
    ExpectPixels(result.pixels, c.pixels, result.header.evenWidth, c.name);
    const Converted raw = Convert(c.entry, BmpPath::kRaw);
    if (c.raw.empty()) {
      EXPECT_EQ(raw.check, BmpCheck::kNotHandedOver) << c.name;
    } else {
      ASSERT_EQ(raw.check, BmpCheck::kOk) << c.name;
      ExpectPixels(raw.pixels, c.raw, raw.header.evenWidth, c.name + " raw");
    }
  }
}

TEST(BmpConvert, LyingFilesOfTheNewLayoutsGiveWhatTheyHoldOrAreRefused) {
  for (const LyingLayoutBmp& c : LyingLayoutBmps()) {
    const Converted result = Convert(c.entry);
    ASSERT_EQ(result.check, c.reason) << c.name;
    if (result.check == BmpCheck::kOk) ExpectPixels(result.pixels, c.pixels, result.header.evenWidth, c.name);
  }
}

// Combinations without a conversion (64-bit rows, JPEG or PNG data, compressions that
// do not go with the bit count) are refused by both paths, and no pixel is written.
TEST(BmpConvert, LayoutsWithoutAConversionAreRefusedOnBothPaths) {
  struct Case {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t compression;
  } const kCases[] = {{"24-bit bit fields", 24, 3}, {"64-bit", 64, 0},       {"JPEG", 0, 4}, {"PNG", 0, 5},
                      {"8-bit bit fields", 8, 3},   {"RLE8 of 4 bits", 4, 1}};
  for (const Case& c : kCases) {
    BmpSpec spec;
    spec.width = 3;
    spec.bitCount = c.bitCount;
    spec.compression = c.compression;
    if (c.compression == 3) spec.masks = std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    spec.rows = Bytes(32, 0x77);
    const Converted converted = Convert(MakeBmp(spec));
    EXPECT_EQ(converted.check, BmpCheck::kNotConverted) << c.name;
    EXPECT_EQ(converted.header.layout, BmpLayout::kUnconverted) << c.name;
    EXPECT_EQ(Convert(MakeBmp(spec), BmpPath::kRaw).check, BmpCheck::kNotHandedOver) << c.name;
    std::vector<Pixel565> pixels(4, kGuard);
    EXPECT_EQ(zipgfx::ConvertBmpPixels(converted.header, ReaderOf(MakeBmp(spec)), PixelSpan{pixels.data(), 4}), 0u)
        << c.name;
    EXPECT_EQ(pixels, std::vector<Pixel565>(4, kGuard)) << c.name;
  }
}

TEST(BmpConvert, ConvertersWriteOnlyWhatFits) {
  BmpSpec spec;
  spec.width = 2;
  spec.height = 3;
  spec.rows = Rows16({{0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}});
  const Bytes bytes = MakeBmp(spec);
  BmpHeader header;
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(bytes), BmpPath::kConverted, &header), BmpCheck::kOk);
  // A destination of three pixels takes one whole row.
  std::vector<Pixel565> small(3, kGuard);
  EXPECT_EQ(zipgfx::ConvertBmpPixels(header, ReaderOf(bytes), PixelSpan{small.data(), small.size()}), 2u);
  EXPECT_EQ(small, (std::vector<Pixel565>{0xFFDF, 0xFFDF, kGuard}));
  // A source cut inside the second row gives one row.
  std::vector<Pixel565> full(6, kGuard);
  const ByteReader cut(bytes.data(), 54 + 4 + 3);
  EXPECT_EQ(zipgfx::ConvertBmpPixels(header, cut, PixelSpan{full.data(), full.size()}), 2u);
  // And the 24-bit packer and the block copy likewise.
  spec.bitCount = 24;
  spec.rows = Rows24({{{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}});
  const Bytes packed = MakeBmp(spec);
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(packed), BmpPath::kConverted, &header), BmpCheck::kOk);
  EXPECT_EQ(zipgfx::PackRgb24Rows(header, ByteReader(packed.data() + 54, 8 + 7), PixelSpan{full.data(), 6},
                                  zipgfx::RowKernelsOfThisProcessor()),
            2u);
  EXPECT_EQ(zipgfx::CopyPixelBlock(ByteReader(packed.data(), 5), 100, PixelSpan{full.data(), 6}), 2u);
  EXPECT_EQ(zipgfx::CopyPixelBlock(ReaderOf(packed), 100, PixelSpan{full.data(), 3}), 3u);
  EXPECT_EQ(zipgfx::ConvertBmpPixels(header, ReaderOf(packed), PixelSpan{}), 0u);
  // A run-length stream of two rows into room for one decodes the first.
  BmpSpec runs;
  runs.width = 2;
  runs.height = 2;
  runs.bitCount = 8;
  runs.compression = 1;
  runs.colors = ColorTable({{0, 0, 0xFF}, {0xFF, 0, 0}});
  runs.rows = {0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01};
  const Bytes stream = MakeBmp(runs);
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(stream), BmpPath::kConverted, &header), BmpCheck::kOk);
  std::vector<Pixel565> oneRow(2 + kGuardCount, kGuard);
  EXPECT_EQ(zipgfx::DecodeRunLengths(header, zipgfx::MakePalette565(header, ReaderOf(stream)),
                                     zipgfx::PixelRowsOf(header, ReaderOf(stream)), PixelSpan{oneRow.data(), 2},
                                     zipgfx::RowKernelsOfThisProcessor()),
            2u);
  EXPECT_EQ(oneRow,
            (std::vector<Pixel565>{0xF800, 0xF800, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard}));
}

// A header whose stored rows are shorter than its width's pixels, which the header
// checks never let through: every converter writes nothing, at every level, and
// reads nothing past the row (the source holds exactly its bytes).
TEST(BmpConvert, ConvertersWriteNothingOfRowsShorterThanTheirPixels) {
  struct Case {
    const char* name;
    BmpLayout layout;
    std::uint16_t bitCount;
    std::uint32_t sourceRowSize;  // less than 4 pixels of bitCount bits need
  } const kCases[] = {
      {"5-5-5", BmpLayout::kShift555, 16, 4},
      {"16-bit bit fields", BmpLayout::kBitFields16, 16, 4},
      {"24-bit", BmpLayout::kPacked24, 24, 8},
      {"32-bit", BmpLayout::kRgb32, 32, 8},
      {"32-bit bit fields", BmpLayout::kBitFields32, 32, 8},
      {"4-bit", BmpLayout::kPalette4, 4, 1},
      {"8-bit", BmpLayout::kPalette8, 8, 2},
  };
  const zipgfx::Palette565 palette;
  const auto scales = zipgfx::MakeBitFieldScales(0x0F00, 0x00F0, 0x000F);
  for (const Case& c : kCases) {
    BmpHeader header;
    header.width = 4;
    header.height = 1;
    header.bitCount = c.bitCount;
    header.layout = c.layout;
    header.evenWidth = 4;
    header.rowCount = 1;
    header.sourceRowSize = c.sourceRowSize;
    header.resultRowSize = 8;
    header.resultSize = 8;
    const std::vector<std::uint8_t> row(c.sourceRowSize, 0x5A);
    const ByteReader source(row.data(), row.size());
    for (const RowKernels* kernels : TablesThisProcessorRuns()) {
      std::vector<Pixel565> pixels(4, kGuard);
      const PixelSpan destination{pixels.data(), pixels.size()};
      std::size_t written = 0;
      switch (c.layout) {
        case BmpLayout::kShift555:
          written = zipgfx::Convert555Rows(header, source, destination, *kernels);
          break;
        case BmpLayout::kBitFields16:
          written = zipgfx::ConvertBitFieldRows(header, scales, source, destination, *kernels);
          break;
        case BmpLayout::kPacked24:
          written = zipgfx::PackRgb24Rows(header, source, destination, *kernels);
          break;
        case BmpLayout::kRgb32:
          written = zipgfx::PackRgb32Rows(header, source, destination, *kernels);
          break;
        case BmpLayout::kBitFields32:
          written = zipgfx::ConvertWideBitFieldRows(header, scales, source, destination, *kernels);
          break;
        default:
          written = zipgfx::ConvertPaletteRows(header, palette, source, destination, *kernels);
          break;
      }
      const std::string name = std::string(c.name) + " " + kernels->name;
      EXPECT_EQ(written, 0u) << name;
      EXPECT_EQ(pixels, std::vector<Pixel565>(4, kGuard)) << name;
    }
  }
}

// A literal of every length, RLE8 and RLE4, then a run of one pixel: a literal is
// padded to whole 16-bit words by its bytes (for RLE4, the literals of 2 or 3 pixels
// mod 4 take an even number of bytes and have no padding byte), so the run after it
// is read where it lies, at every level.
TEST(BmpConvert, EveryLiteralLengthIsPaddedToWholeWordsOfItsBytes) {
  std::vector<Bgr> colors;
  for (int i = 0; i < 16; ++i) {
    colors.push_back({static_cast<std::uint8_t>(16 * i), 0x80, static_cast<std::uint8_t>(255 - 8 * i)});
  }
  for (std::uint16_t bits : {8, 4}) {
    for (std::uint32_t count = 3; count <= 255; ++count) {
      BmpSpec spec;
      spec.width = static_cast<std::int32_t>(count + 1);
      spec.bitCount = bits;
      spec.compression = bits == 8 ? 1 : 2;
      spec.colors = ColorTable(colors);
      spec.clrUsed = 16;
      std::vector<Pixel565> expected;
      Bytes stream = {0x00, static_cast<std::uint8_t>(count)};
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t index = static_cast<std::uint8_t>(i % 15);  // the run's colour, 15, is not among them
        expected.push_back(Pack(colors[index]));
        if (bits == 8) {
          stream.push_back(index);
        } else if (i % 2 == 0) {
          stream.push_back(static_cast<std::uint8_t>(index << 4));
        } else {
          stream.back() = static_cast<std::uint8_t>(stream.back() | index);
        }
      }
      if (stream.size() % 2 != 0) stream.push_back(0x00);
      expected.push_back(Pack(colors[15]));
      if (expected.size() % 2 != 0) expected.push_back(expected.back());
      // A run of one pixel of index 15, and the end of the bitmap.
      AppendBytes(&stream, {0x01, static_cast<std::uint8_t>(bits == 8 ? 0x0F : 0xFF), 0x00, 0x01});
      spec.rows = stream;
      const Bytes file = MakeBmp(spec);
      BmpHeader header;
      ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk);
      const zipgfx::Palette565 palette = zipgfx::MakePalette565(header, ReaderOf(file));
      for (const RowKernels* kernels : TablesThisProcessorRuns()) {
        std::vector<Pixel565> pixels(header.resultSize / 2, kGuard);
        zipgfx::DecodeRunLengths(header, palette, zipgfx::PixelRowsOf(header, ReaderOf(file)),
                                 PixelSpan{pixels.data(), pixels.size()}, *kernels);
        const std::string name =
            "RLE" + std::to_string(bits) + " literal of " + std::to_string(count) + " " + kernels->name;
        ExpectPixels(pixels, expected, header.evenWidth, name);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Every truncation of the tool files, and every header byte (and every byte of a
// run-length stream) set to a few extreme values: whatever is accepted converts inside
// its buffers (the sanitizers and the guard words watch), whatever is refused is
// refused before a byte of pixels is read.
TEST(BmpConvert, DamagedToolFilesNeverReachOutside) {
  for (const char* file :
       {"im_rgb24_5x3.bmp", "im_rgb565_5x3.bmp", "im_rgb555_5x3.bmp", "pil_rgb24_5x3.bmp", "im_rle8_9x5.bmp",
        "im_pal4_5x3.bmp", "im_os2_pal4_5x3.bmp", "pil_1_11x3.bmp", "pil_rgba_5x3.bmp", "im_alpha32_5x3.bmp"}) {
    const Bytes original = ReadFileBytes(FixturePath(std::string("bitmap/") + file));
    for (std::size_t size = 0; size <= original.size(); ++size) {
      // A copy of exactly that size, so that ASan sees any read past it.
      const Bytes cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(size));
      for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) Convert(cut, path);
    }
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset < 70; ++offset) offsets.push_back(offset);
    if (Get32(original, kCompressionAt) == 1) {
      for (std::size_t offset = Get32(original, kOffBitsAt); offset < original.size(); ++offset) {
        offsets.push_back(offset);
      }
    }
    for (std::size_t offset : offsets) {
      for (std::uint8_t value : {0x00, 0x01, 0x02, 0x03, 0x10, 0x7F, 0x80, 0xFE, 0xFF}) {
        Bytes damaged = original;
        damaged[offset] = value;
        for (BmpPath path : {BmpPath::kConverted, BmpPath::kRaw}) {
          BmpHeader header;
          if (zipgfx::ReadBmpHeader(ReaderOf(damaged), path, &header) != BmpCheck::kOk) continue;
          if (header.resultSize > (1u << 20)) continue;  // accepted, but too large to allocate here
          Convert(damaged, path);
        }
      }
    }
  }
}

}  // namespace
