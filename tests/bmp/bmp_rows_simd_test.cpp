// The vector rows, held to the scalar loops. Every level this processor runs is
// checked (on a processor with AVX2 that is SSE2, SSSE3 and AVX2; with AVX-512 F, BW,
// VL and VBMI also AVX-512), each against the scalar converter of the same image.
// Runs natively under ASan and UBSan too, so that a read past a row is seen, and once
// more natively against the AVX-512 level on SIMDe's portable intrinsics, so that the
// level is checked on any x86 processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_channels.h"
#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_palette.h"
#include "bmp/bmp_row_code.h"
#include "bmp/bmp_rows.h"
#include "bmp/bmp_run_lengths.h"
#include "bmp/bmp_vector_rows.h"
#include "bmp/converted_bmp.h"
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
using zipgfx::RowCode;

std::vector<RowCode> VectorCodes() {
  std::vector<RowCode> codes;
  for (RowCode code : {RowCode::kSse2, RowCode::kSsse3, RowCode::kAvx2, RowCode::kAvx512}) {
    if (code <= zipgfx::RowCodeOfProcessor()) codes.push_back(code);
  }
  return codes;
}

// An RLE8 stream of about codes codes, mostly runs of 1 to 10 pixels (the vector loop
// takes those of up to 8) with ends of line, deltas, literals and stray bytes among
// them, sometimes ending with an end of bitmap and sometimes cut short.
Bytes MakeRle8Stream(std::uint32_t codes, std::uint32_t seed) {
  const Bytes noise = MakeNoise(8 * codes + 8, seed);
  Bytes stream;
  std::size_t at = 0;
  auto next = [&noise, &at] { return noise[at++ % noise.size()]; };
  for (std::uint32_t i = 0; i < codes; ++i) {
    const unsigned kind = next() % 100;
    if (kind < 80) {
      stream.push_back(static_cast<std::uint8_t>(1 + next() % 10));
      stream.push_back(next());
    } else if (kind < 85) {
      stream.insert(stream.end(), {0, 0});
    } else if (kind < 88) {
      stream.insert(stream.end(), {0, 2, static_cast<std::uint8_t>(next() % 6), static_cast<std::uint8_t>(next() % 2)});
    } else if (kind < 95) {
      const std::uint8_t count = static_cast<std::uint8_t>(3 + next() % 7);
      stream.insert(stream.end(), {0, count});
      for (unsigned j = 0; j < count + (count & 1u); ++j) stream.push_back(next());
    } else {
      stream.push_back(next());
      stream.push_back(next());
    }
  }
  if (seed % 2 == 0) stream.insert(stream.end(), {0, 1});
  return stream;
}

// The channel masks the bit-field rows are checked with: the usual layouts, masks of
// more than 8 bits, zero masks, masks above the 16 bits and scattered bits.
struct MaskCase {
  const char* name;
  std::uint32_t red, green, blue;
};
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
  Bytes placed(sourceOffset + rows.size(), 0x5A);
  std::copy(rows.begin(), rows.end(), placed.begin() + static_cast<std::ptrdiff_t>(sourceOffset));
  std::vector<Pixel565> memory(destinationOffset + pixels + kGuardCount, kGuard);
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
// and a repeated one on the others) of every layout with vector rows, three rows, the
// source and the destination each placed at four alignments: every level gives the
// scalar loop's pixels.
TEST(BmpVectorRows, EveryWidthAndAlignmentGivesTheScalarPixels) {
  struct Kind {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::array<std::uint32_t, 3> masks;
  } const kKinds[] = {
      {"5-5-5", 16, 0, {}},
      {"4-4-4", 16, 3, {0x0F00, 0x00F0, 0x000F}},
      {"24-bit", 24, 0, {}},
      {"32-bit", 32, 0, {}},
      {"32-bit 10-10-10", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}},
      {"4-bit indices", 4, 0, {}},
      {"8-bit indices", 8, 0, {}},
      {"RLE8", 8, 1, {}},
      {"RLE4", 4, 2, {}},
  };
  zipgfx::Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, 99);
  std::memcpy(palette.colors, colors.data(), colors.size());
  const std::vector<RowCode> codes = VectorCodes();
  for (std::int32_t width = 1; width <= 70; ++width) {
    for (const Kind& kind : kKinds) {
      BmpSpec spec;
      spec.width = width;
      spec.height = 3;
      spec.bitCount = kind.bitCount;
      spec.compression = kind.compression;
      if (kind.compression == 3) spec.masks = kind.masks;
      const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * spec.bitCount + 31) / 32 * 4;
      const std::uint32_t seed = static_cast<std::uint32_t>(width * 3 + kind.bitCount + kind.compression);
      spec.rows = kind.compression == 1 || kind.compression == 2
                      ? MakeRle8Stream(static_cast<std::uint32_t>(width) * 5, seed)
                      : MakeNoise(3 * rowSize, seed);
      const Bytes file = MakeBmp(spec);
      BmpHeader header;
      ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk) << kind.name;
      const Bytes rows(file.begin() + header.pixelOffset, file.end());
      const std::size_t pixels = header.resultSize / 2;
      const auto scales = zipgfx::MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask);
      auto converter = [&](RowCode code) {
        return [&, code](const ByteReader& source, PixelSpan destination) -> std::size_t {
          switch (header.layout) {
            case BmpLayout::kShift555:
              return zipgfx::Convert555Rows(header, source, destination, code);
            case BmpLayout::kBitFields16:
              return zipgfx::ConvertBitFieldRows(header, scales, source, destination, code);
            case BmpLayout::kPacked24:
              return zipgfx::PackRgb24Rows(header, source, destination, code);
            case BmpLayout::kRgb32:
              return zipgfx::PackRgb32Rows(header, source, destination, code);
            case BmpLayout::kBitFields32:
              return zipgfx::ConvertWideBitFieldRows(header, scales, source, destination, code);
            case BmpLayout::kRle8:
            case BmpLayout::kRle4:
              return zipgfx::DecodeRunLengths(header, palette, source, destination, code);
            default:
              return zipgfx::ConvertPaletteRows(header, palette, source, destination, code);
          }
        };
      };
      const std::vector<Pixel565> expected = ConvertPlaced(converter(RowCode::kScalar), rows, pixels, 0, 0, "scalar");
      for (RowCode code : codes) {
        for (std::size_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset) {
          for (std::size_t destinationOffset = 0; destinationOffset < 4; ++destinationOffset) {
            const std::string name = std::string(kind.name) + " " + zipgfx::DescribeRowCode(code) + " width " +
                                     std::to_string(width) + " source +" + std::to_string(sourceOffset) +
                                     " destination +" + std::to_string(destinationOffset);
            const std::vector<Pixel565> actual =
                ConvertPlaced(converter(code), rows, pixels, sourceOffset, destinationOffset, name);
            ExpectPixels(actual, expected, header.evenWidth, name);
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

// 8-bit rows of a picture large enough to be looked up two pixels at a time, with
// every pair of indices in them: every level gives the scalar loop's pixels.
TEST(BmpVectorRows, LargeEightBitPicturesLookColoursUpInPairsAsTheScalarLoopDoes) {
  constexpr std::int32_t kWidth = 513, kHeight = 512;  // odd: rows of padding, a repeated last column
  constexpr std::size_t kRowSize = 516;
  static_assert(std::uint64_t{kWidth} * kHeight >= zipgfx::ColorPairs::kWorthwhilePixels, "large enough for pairs");
  BmpSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.bitCount = 8;
  spec.rows = MakeNoise(kRowSize * kHeight, 7);
  for (std::uint32_t pair = 0; pair <= 0xFFFF; ++pair) {
    spec.rows[2 * pair] = static_cast<std::uint8_t>(pair);
    spec.rows[2 * pair + 1] = static_cast<std::uint8_t>(pair >> 8);
  }
  zipgfx::Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, 5);
  std::memcpy(palette.colors, colors.data(), colors.size());
  const Bytes file = MakeBmp(spec);
  BmpHeader header;
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk);
  const ByteReader rows(file.data() + header.pixelOffset, file.size() - header.pixelOffset);
  std::vector<Pixel565> expected(header.resultSize / 2);
  ASSERT_EQ(zipgfx::ConvertPaletteRows(header, palette, rows, {expected.data(), expected.size()}, RowCode::kScalar),
            expected.size());
  for (RowCode code : VectorCodes()) {
    std::vector<Pixel565> actual(expected.size());
    EXPECT_EQ(zipgfx::ConvertPaletteRows(header, palette, rows, {actual.data(), actual.size()}, code), actual.size());
    ExpectPixels(actual, expected, header.evenWidth, zipgfx::DescribeRowCode(code));
  }
}

// An image of 256 x 256 holding every 16-bit value once, converted by every level:
// 5-5-5, and each mask case as bit fields, against the one-pixel functions.
TEST(BmpVectorRows, Every16BitValueGivesTheScalarPixel) {
  std::vector<std::vector<std::uint16_t>> words(256, std::vector<std::uint16_t>(256));
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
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
    std::vector<MaskCase> cases = {{"5-5-5 rows", 0x7C00, 0x03E0, 0x001F}};
    cases.insert(cases.end(), std::begin(kMaskCases), std::end(kMaskCases));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const MaskCase& masks = cases[i];
      const Layout16 layout = i == 0 ? Layout16::k555 : Layout16::kBitFields;
      const auto scales = zipgfx::MakeBitFieldScales(masks.red, masks.green, masks.blue);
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
  header.width = 65536;
  header.evenWidth = 65536;
  header.rowCount = 1;
  header.sourceRowSize = 2 * 65536;
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8 ^ state << 16;
  };
  std::vector<Pixel565> pixels(65536);
  for (int trial = 0; trial < 24; ++trial) {
    // Sparse masks as often as dense ones.
    const std::uint32_t red = next() & (trial % 2 != 0 ? next() : 0xFFFFFFFFu);
    const std::uint32_t green = next() & (trial % 2 != 0 ? next() : 0xFFFFFFFFu);
    const std::uint32_t blue = next() & (trial % 3 != 0 ? next() : 0x0000FFFFu);
    const auto scales = zipgfx::MakeBitFieldScales(red, green, blue);
    for (RowCode code : VectorCodes()) {
      ASSERT_EQ(
          zipgfx::ConvertBitFieldRows(header, scales, ReaderOf(bytes), PixelSpan{pixels.data(), pixels.size()}, code),
          65536u);
      for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
        ASSERT_EQ(Hex(pixels[value]), Hex(zipgfx::ConvertBitFieldPixel(scales, static_cast<std::uint16_t>(value))))
            << "masks " << Hex(red) << " " << Hex(green) << " " << Hex(blue) << " " << zipgfx::DescribeRowCode(code)
            << ": value " << Hex(value);
      }
    }
  }
}

// The run-length loops of each level, with the tables of one palette.
struct RunLengthLevel {
  const char* name;
  RowCode needs;
  std::size_t (*runs)(const zipgfx::RunLengthTables&, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                      std::size_t*);
  void (*fill)(std::uint32_t, Pixel565*, std::size_t);
  bool rle4Literals;  // the run loop takes RLE4 literals too (they need SSSE3)
};
const RunLengthLevel kRunLengthLevels[] = {
    {"SSE2", RowCode::kSse2, zipgfx::ExpandRunsSse2, zipgfx::FillRunSse2, false},
    {"AVX2", RowCode::kAvx2, zipgfx::ExpandRunsAvx2, zipgfx::FillRunAvx2, true},
    {"AVX-512", RowCode::kAvx512, zipgfx::ExpandRunsAvx512, zipgfx::FillRunAvx512, true},
};

zipgfx::RunLengthTables MakeTables(const zipgfx::Palette565& palette, unsigned bits) {
  zipgfx::RunLengthTables tables;
  tables.bits = bits;
  tables.colors = palette.colors;
  tables.runs = zipgfx::MakeRunColors(palette, bits);
  tables.nibbles = zipgfx::MakeNibblePalette(palette);
  tables.split = zipgfx::MakeSplitPalette(palette);
  return tables;
}

zipgfx::Palette565 NoisePalette(std::uint32_t seed) {
  zipgfx::Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, seed);
  std::memcpy(palette.colors, colors.data(), colors.size());
  return palette;
}

// Pixel i of a run of value, as the scalar decoder writes it.
Pixel565 RunPixel(const zipgfx::Palette565& palette, unsigned bits, std::uint8_t value, std::size_t i) {
  if (bits == 8) return palette.colors[value];
  return palette.colors[i % 2 == 0 ? value >> 4 : value & 0x0F];
}

// The bytes of a literal of pixels indices, before its padding, and its pixel i.
std::size_t LiteralBytes(unsigned bits, std::size_t pixels) { return bits == 8 ? pixels : (pixels + 1) / 2; }
Pixel565 LiteralPixel(const zipgfx::Palette565& palette, unsigned bits, const std::uint8_t* indices, std::size_t i) {
  if (bits == 8) return palette.colors[indices[i]];
  return palette.colors[i % 2 == 0 ? indices[i / 2] >> 4 : indices[i / 2] & 0x0F];
}

// A row of width pixels with guard pixels after it, from a heap block of exactly
// that size (ASan sees a store past the guards too).
struct GuardedRow {
  explicit GuardedRow(std::size_t width) : width(width), pixels(new Pixel565[width + kGuardCount]) {
    std::fill(pixels.get(), pixels.get() + width + kGuardCount, kGuard);
  }
  void ExpectGuards(const std::string& name) const {
    for (std::size_t i = 0; i < kGuardCount; ++i) EXPECT_EQ(pixels[width + i], kGuard) << name << ": guard " << i;
  }
  std::size_t width;
  std::unique_ptr<Pixel565[]> pixels;
};

// The run loop alone, at row widths around each vector width and from every start
// column, over streams of exactly their bytes (ASan sees any read past them), with
// RLE8 and RLE4 colours: it takes only runs and literals, stops only where the next
// code is another escape, would store past the row, is cut by the stream's end or is
// missing, stores nothing past the row and leaves the codes' colours before its
// column.
TEST(BmpVectorRows, RunLoopsStayInsideTheRowAndTheStream) {
  const zipgfx::Palette565 palette = NoisePalette(3);
  for (const RunLengthLevel& level : kRunLengthLevels) {
    if (level.needs > zipgfx::RowCodeOfProcessor()) continue;
    for (unsigned bits : {8u, 4u}) {
      const zipgfx::RunLengthTables tables = MakeTables(palette, bits);
      for (std::size_t width : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 70, 300}) {
        for (std::size_t start = 0; start <= width; start += width > 70 ? 7 : 1) {
          Bytes stream = MakeRle8Stream(40, static_cast<std::uint32_t>(width * 71 + start + bits));
          // Some longer runs among the short ones.
          for (std::size_t at = 0; at + 1 < stream.size(); at += 14) {
            if (stream[at] != 0) stream[at] = static_cast<std::uint8_t>(stream[at] * 25);
          }
          const auto in = std::make_unique<std::uint8_t[]>(stream.size());
          std::copy(stream.begin(), stream.end(), in.get());
          GuardedRow row(width);
          std::size_t x = start;
          const std::size_t used = level.runs(tables, in.get(), stream.size(), row.pixels.get(), width, &x);
          const std::string name = std::string(level.name) + " RLE" + std::to_string(bits) + " width " +
                                   std::to_string(width) + " from " + std::to_string(start);
          ASSERT_LE(used, stream.size()) << name;
          ASSERT_EQ(used % 2, 0u) << name;
          ASSERT_LE(x, width) << name;
          row.ExpectGuards(name);
          std::size_t column = start, at = 0;
          while (at < used) {
            if (stream[at] != 0) {
              for (std::size_t i = 0; i < stream[at]; ++i, ++column) {
                ASSERT_EQ(Hex(row.pixels[column]), Hex(RunPixel(palette, bits, stream[at + 1], i)))
                    << name << ": pixel " << column;
              }
              at += 2;
              continue;
            }
            const std::size_t pixels = stream[at + 1], bytes = LiteralBytes(bits, pixels);
            ASSERT_GE(pixels, 3u) << name << ": escape at " << at;
            for (std::size_t i = 0; i < pixels; ++i, ++column) {
              ASSERT_EQ(Hex(row.pixels[column]), Hex(LiteralPixel(palette, bits, &stream[at + 2], i)))
                  << name << ": pixel " << column;
            }
            at += 2 + bytes + (bytes & 1);
          }
          EXPECT_EQ(at, used) << name;
          EXPECT_EQ(column, x) << name;
          if (used + 2 <= stream.size()) {
            const std::size_t count = stream[used], room = width - x;
            const std::size_t literal = stream[used + 1], bytes = LiteralBytes(bits, literal);
            const bool takesLiteral = (bits == 8 || level.rle4Literals) && literal >= 3 && literal <= room &&
                                      stream.size() - used - 2 >= bytes + (bytes & 1);
            const bool takes = count != 0 ? (count <= 8 && room >= 8) || (count > 8 && count <= room) : takesLiteral;
            EXPECT_FALSE(takes) << name << ": stopped at " << used;
          }
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// Every run length of 1 to 255 from every start column of rows around the vector
// widths, alone in a stream of its two bytes: taken exactly when the loop's rule says
// so, and then its pixels and nothing past the row.
TEST(BmpVectorRows, RunsOfEveryLengthFromEveryColumn) {
  const zipgfx::Palette565 palette = NoisePalette(11);
  for (const RunLengthLevel& level : kRunLengthLevels) {
    if (level.needs > zipgfx::RowCodeOfProcessor()) continue;
    for (unsigned bits : {8u, 4u}) {
      const zipgfx::RunLengthTables tables = MakeTables(palette, bits);
      for (std::size_t width : {8, 15, 16, 17, 32, 33, 64, 65, 255, 256, 300}) {
        for (std::size_t start = 0; start <= width; ++start) {
          for (unsigned count = 1; count <= 255; ++count) {
            const std::uint8_t value = static_cast<std::uint8_t>(count * 37 + start);
            const auto in = std::make_unique<std::uint8_t[]>(2);
            in[0] = static_cast<std::uint8_t>(count);
            in[1] = value;
            GuardedRow row(width);
            std::size_t x = start;
            const std::size_t used = level.runs(tables, in.get(), 2, row.pixels.get(), width, &x);
            const std::size_t room = width - start;
            const bool taken = (count <= 8 && room >= 8) || (count > 8 && count <= room);
            auto name = [&] {
              return std::string(level.name) + " RLE" + std::to_string(bits) + " width " + std::to_string(width) +
                     " from " + std::to_string(start) + " count " + std::to_string(count);
            };
            ASSERT_EQ(used, taken ? 2u : 0u) << name();
            ASSERT_EQ(x, taken ? start + count : start) << name();
            for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(row.pixels[i], kGuard) << name() << ": pixel " << i;
            for (std::size_t i = 0; taken && i < count; ++i) {
              ASSERT_EQ(row.pixels[start + i], RunPixel(palette, bits, value, i)) << name() << ": pixel " << i;
            }
            for (std::size_t i = 0; i < kGuardCount; ++i) {
              ASSERT_EQ(row.pixels[width + i], kGuard) << name() << ": guard " << i;
            }
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

// The fills alone, as the decoder calls them for runs cut at the row's end: every
// count of 0 to 300 at four alignments writes exactly count pixels.
TEST(BmpVectorRows, RunFillsWriteExactlyTheirPixels) {
  const zipgfx::Palette565 palette = NoisePalette(13);
  for (const RunLengthLevel& level : kRunLengthLevels) {
    if (level.needs > zipgfx::RowCodeOfProcessor()) continue;
    for (unsigned bits : {8u, 4u}) {
      const zipgfx::RunLengthTables tables = MakeTables(palette, bits);
      for (std::size_t count = 0; count <= 300; ++count) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
          const std::uint8_t value = static_cast<std::uint8_t>(count * 5 + offset);
          GuardedRow row(offset + count);
          level.fill(tables.runs.pairs[value], row.pixels.get() + offset, count);
          const std::string name = std::string(level.name) + " RLE" + std::to_string(bits) + " count " +
                                   std::to_string(count) + " +" + std::to_string(offset);
          for (std::size_t i = 0; i < offset; ++i) ASSERT_EQ(row.pixels[i], kGuard) << name << ": before " << i;
          for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(Hex(row.pixels[offset + i]), Hex(RunPixel(palette, bits, value, i))) << name << ": pixel " << i;
          }
          row.ExpectGuards(name);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// The literal loops: every count of 1 to 255, from streams of exactly the literal's
// bytes and of up to 70 more (ASan sees any read past them), into rows of exactly the
// count and of up to 70 more pixels: the literal's pixels, nothing stored past the
// row.
TEST(BmpVectorRows, LiteralsOfEveryLengthStayInsideTheStreamAndTheRow) {
  using LiteralRun =
      void (*)(const zipgfx::RunLengthTables&, const std::uint8_t*, std::size_t, Pixel565*, std::size_t, std::size_t);
  struct Literal {
    const char* name;
    RowCode needs;
    unsigned bits;
    LiteralRun run;
  } const kLiterals[] = {
      {"RLE8 SSE2", RowCode::kSse2, 8, zipgfx::ExpandLiteral8Sse2},
      {"RLE8 AVX-512", RowCode::kAvx512, 8, zipgfx::ExpandLiteral8Avx512},
      {"RLE4 SSSE3", RowCode::kSsse3, 4, zipgfx::ExpandLiteral4Ssse3},
  };
  const zipgfx::Palette565 palette = NoisePalette(17);
  for (const Literal& literal : kLiterals) {
    if (literal.needs > zipgfx::RowCodeOfProcessor()) continue;
    const zipgfx::RunLengthTables tables = MakeTables(palette, literal.bits);
    for (std::size_t count = 1; count <= 255; ++count) {
      const std::size_t bytes = literal.bits == 8 ? count : (count + 1) / 2;
      for (std::size_t moreBytes : {0, 1, 7, 8, 31, 32, 63, 64, 70}) {
        for (std::size_t morePixels : {0, 1, 7, 8, 15, 16, 31, 32, 63, 64, 70}) {
          const std::size_t inBytes = bytes + moreBytes;
          const Bytes noise = MakeNoise(inBytes, static_cast<std::uint32_t>(count * 131 + moreBytes));
          const auto in = std::make_unique<std::uint8_t[]>(inBytes);
          std::copy(noise.begin(), noise.end(), in.get());
          GuardedRow row(count + morePixels);
          literal.run(tables, in.get(), inBytes, row.pixels.get(), count, row.width);
          const std::string name = std::string(literal.name) + " count " + std::to_string(count) + " bytes +" +
                                   std::to_string(moreBytes) + " pixels +" + std::to_string(morePixels);
          for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(Hex(row.pixels[i]), Hex(LiteralPixel(palette, literal.bits, in.get(), i)))
                << name << ": pixel " << i;
          }
          row.ExpectGuards(name);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// 32-bit values under masks drawn at random (any bits of the 32, sparse as often as
// dense): the vector rows of every level against the one-pixel function, over values
// drawn at random and the values with one bit set or clear.
TEST(BmpVectorRows, RandomWideMasksGiveTheScalarPixels) {
  std::uint32_t state = 54321;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8 ^ state << 16;
  };
  std::vector<std::uint32_t> values;
  for (int bit = 0; bit < 32; ++bit) {
    values.push_back(1u << bit);
    values.push_back(~(1u << bit));
  }
  while (values.size() < 4096) values.push_back(next() ^ next() << 7);
  const Bytes bytes = Rows32({values});
  BmpHeader header;
  header.width = static_cast<std::int32_t>(values.size());
  header.evenWidth = static_cast<std::uint32_t>(values.size());
  header.rowCount = 1;
  header.sourceRowSize = static_cast<std::uint32_t>(4 * values.size());
  std::vector<Pixel565> pixels(values.size());
  for (int trial = 0; trial < 64; ++trial) {
    const std::uint32_t red = next() & (trial % 2 != 0 ? next() : 0xFFFFFFFFu);
    const std::uint32_t green = next() & (trial % 2 != 0 ? next() : 0xFFFFFFFFu);
    const std::uint32_t blue = trial % 4 == 0 ? 0 : next() & (trial % 3 != 0 ? next() >> (trial % 24) : 0xFFu);
    const auto scales = zipgfx::MakeBitFieldScales(red, green, blue);
    for (RowCode code : VectorCodes()) {
      ASSERT_EQ(zipgfx::ConvertWideBitFieldRows(header, scales, ReaderOf(bytes),
                                                PixelSpan{pixels.data(), pixels.size()}, code),
                values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(Hex(pixels[i]), Hex(zipgfx::ConvertBitFieldPixel(scales, values[i])))
            << "masks " << Hex(red) << " " << Hex(green) << " " << Hex(blue) << " " << zipgfx::DescribeRowCode(code)
            << ": value " << Hex(values[i]);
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
  // The scalar pixel x of a row.
  using PixelOf = std::function<Pixel565(const std::uint8_t*, std::size_t)>;
  const auto scales = zipgfx::MakeBitFieldScales(0x0F00, 0x00F0, 0x000F);
  const auto lanes = zipgfx::MakeBitFieldLanes(scales);
  const auto wideScales = zipgfx::MakeBitFieldScales(0x3FF00000, 0x000FFC00, 0x000003FF);
  const auto wideLanes = zipgfx::MakeWideBitFieldLanes(wideScales);
  zipgfx::Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, 7);
  std::memcpy(palette.colors, colors.data(), colors.size());
  zipgfx::NibblePalette nibbles;
  for (int i = 0; i < 16; ++i) {
    nibbles.low[i] = static_cast<std::uint8_t>(palette.colors[i]);
    nibbles.high[i] = static_cast<std::uint8_t>(palette.colors[i] >> 8);
  }
  auto word = [](const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); };
  auto dword = [](const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
  };
  const PixelOf pixel555 = [&](const std::uint8_t* row, std::size_t x) {
    return zipgfx::Convert555Pixel(word(row + 2 * x));
  };
  const PixelOf pixel444 = [&](const std::uint8_t* row, std::size_t x) {
    return zipgfx::ConvertBitFieldPixel(scales, word(row + 2 * x));
  };
  const PixelOf pixel24 = [](const std::uint8_t* row, std::size_t x) {
    return zipgfx::PackPixel565(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  };
  const PixelOf pixel32 = [](const std::uint8_t* row, std::size_t x) {
    return zipgfx::PackPixel565(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  };
  const PixelOf pixel101010 = [&](const std::uint8_t* row, std::size_t x) {
    return zipgfx::ConvertBitFieldPixel(wideScales, dword(row + 4 * x));
  };
  const PixelOf pixel4 = [&palette](const std::uint8_t* row, std::size_t x) {
    return palette.colors[x % 2 != 0 ? row[x / 2] & 0x0F : row[x / 2] >> 4];
  };
  const PixelOf pixel8 = [&palette](const std::uint8_t* row, std::size_t x) { return palette.colors[row[x]]; };
  const RowRun bitFieldsSse2 = [&lanes](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertBitFieldRowSse2(lanes, in, out, width);
  };
  const RowRun bitFieldsAvx2 = [&lanes](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertBitFieldRowAvx2(lanes, in, out, width);
  };
  const RowRun wideSse2 = [&wideLanes](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertWideBitFieldRowSse2(wideLanes, in, out, width);
  };
  const RowRun wideAvx2 = [&wideLanes](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertWideBitFieldRowAvx2(wideLanes, in, out, width);
  };
  const RowRun indices4Ssse3 = [&nibbles](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertPalette4RowSsse3(nibbles, in, out, width);
  };
  const RowRun indices4Avx2 = [&nibbles](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertPalette4RowAvx2(nibbles, in, out, width);
  };
  const RowRun indices8Sse2 = [&palette](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertPalette8RowSse2(palette.colors, in, out, width);
  };
  const zipgfx::SplitPalette split = zipgfx::MakeSplitPalette(palette);
  const RowRun indices8Avx512 = [&split](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertPalette8RowAvx512(split, in, out, width);
  };
  const zipgfx::ColorPairs pairs(palette);
  ASSERT_NE(pairs.Get(), nullptr);
  const RowRun indices8Pairs = [&pairs](const std::uint8_t* in, Pixel565* out, std::size_t width) {
    return zipgfx::ConvertPalette8PairsRowSse2(pairs.Get(), in, out, width);
  };
  struct RowFunction {
    const char* name;
    RowCode needs;
    std::size_t step;          // pixels per vector
    std::size_t bitsPerPixel;  // of the source
    RowRun run;
    PixelOf scalar;
  } const kFunctions[] = {
      {"5-5-5 SSE2", RowCode::kSse2, 8, 16, zipgfx::Convert555RowSse2, pixel555},
      {"5-5-5 AVX2", RowCode::kAvx2, 16, 16, zipgfx::Convert555RowAvx2, pixel555},
      {"4-4-4 SSE2", RowCode::kSse2, 8, 16, bitFieldsSse2, pixel444},
      {"4-4-4 AVX2", RowCode::kAvx2, 16, 16, bitFieldsAvx2, pixel444},
      {"24-bit SSSE3", RowCode::kSsse3, 8, 24, zipgfx::PackRgb24RowSsse3, pixel24},
      {"24-bit AVX2", RowCode::kAvx2, 16, 24, zipgfx::PackRgb24RowAvx2, pixel24},
      {"32-bit SSE2", RowCode::kSse2, 8, 32, zipgfx::PackRgb32RowSse2, pixel32},
      {"32-bit AVX2", RowCode::kAvx2, 16, 32, zipgfx::PackRgb32RowAvx2, pixel32},
      {"10-10-10 SSE2", RowCode::kSse2, 8, 32, wideSse2, pixel101010},
      {"10-10-10 AVX2", RowCode::kAvx2, 16, 32, wideAvx2, pixel101010},
      {"4-bit indices SSSE3", RowCode::kSsse3, 32, 4, indices4Ssse3, pixel4},
      {"4-bit indices AVX2", RowCode::kAvx2, 64, 4, indices4Avx2, pixel4},
      {"8-bit indices SSE2", RowCode::kSse2, 16, 8, indices8Sse2, pixel8},
      {"8-bit indices in pairs SSE2", RowCode::kSse2, 16, 8, indices8Pairs, pixel8},
      {"8-bit indices AVX-512", RowCode::kAvx512, 64, 8, indices8Avx512, pixel8},
  };
  for (const RowFunction& f : kFunctions) {
    if (f.needs > zipgfx::RowCodeOfProcessor()) continue;
    for (std::size_t width = 0; width <= 140; ++width) {
      for (std::size_t offset = 0; offset < 4; ++offset) {
        const std::string name =
            std::string(f.name) + " width " + std::to_string(width) + " +" + std::to_string(offset);
        const std::size_t bytes = (width * f.bitsPerPixel + 7) / 8;
        const Bytes noise = MakeNoise(bytes + 1, static_cast<std::uint32_t>(width + 100 * offset));
        // Heap blocks of exactly the bytes the function may touch.
        const auto in = std::make_unique<std::uint8_t[]>(offset + bytes);
        std::copy(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(bytes), in.get() + offset);
        const auto out = std::make_unique<Pixel565[]>(offset + width);
        std::fill(out.get(), out.get() + offset + width, kGuard);
        const std::uint8_t* source = in.get() + offset;
        const std::size_t done = f.run(source, out.get() + offset, width);
        EXPECT_EQ(done % f.step, 0u) << name;
        EXPECT_LE(done, width) << name;
        EXPECT_LT(width - done, f.step) << name;
        for (std::size_t x = 0; x < offset; ++x) EXPECT_EQ(out[x], kGuard) << name << ": before, pixel " << x;
        for (std::size_t x = 0; x < width; ++x) {
          const Pixel565 expected = x < done ? f.scalar(source, x) : kGuard;
          EXPECT_EQ(Hex(out[offset + x]), Hex(expected)) << name << ": pixel " << x;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace
