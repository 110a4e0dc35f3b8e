// The row converters and their kernels, held to the scalar table's. Every table this
// processor runs is checked (on a processor with AVX-512 F, BW, VL and VBMI that is
// SSE2, SSSE3, AVX2 and AVX-512), each against the scalar converter of the same image.
// Runs natively under ASan and UBSan too, so that a read past a row is seen, and once
// more natively against the AVX-512 table on SIMDe's portable intrinsics, so that the
// level is checked on any x86 processor with AVX2. The BmpRowKernels tests run on
// emulated older processors too (tests/emulated_processors.cmake).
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
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_level_kernels.h"
#include "bmp/bmp_palette.h"
#include "bmp/bmp_rows.h"
#include "bmp/converted_bmp.h"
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

// The 16-bit converter of a layout, with one table.
enum class Layout16 { k555, kBitFields };
std::size_t Convert16(Layout16 layout, const MaskCase& masks, const BmpHeader& header, const ByteReader& source,
                      PixelSpan destination, const RowKernels& kernels) {
  if (layout == Layout16::k555) return zipgfx::Convert555Rows(header, source, destination, kernels);
  return zipgfx::ConvertBitFieldRows(header, zipgfx::MakeBitFieldScales(masks.red, masks.green, masks.blue), source,
                                     destination, kernels);
}

zipgfx::Palette565 NoisePalette(std::uint32_t seed) {
  zipgfx::Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, seed);
  std::memcpy(palette.colors, colors.data(), colors.size());
  return palette;
}

// Every width of 1 to 70 (odd widths have a last column from the padding on 16 bits
// and a repeated one on the others) of every layout with vector kernels, three rows,
// the source and the destination each placed at four alignments: every table gives
// the scalar table's pixels. (The run-length layouts: bmp_run_lengths_test.)
TEST(BmpRows, EveryWidthAndAlignmentGivesTheScalarPixels) {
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
  };
  const zipgfx::Palette565 palette = NoisePalette(99);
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
      spec.rows = MakeNoise(3 * rowSize, seed);
      const Bytes file = MakeBmp(spec);
      BmpHeader header;
      ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk) << kind.name;
      const Bytes rows(file.begin() + header.pixelOffset, file.end());
      const std::size_t pixels = header.resultSize / 2;
      const auto scales = zipgfx::MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask);
      auto converter = [&](const RowKernels& kernels) -> RowsConversion {
        return [&, table = &kernels](const ByteReader& source, PixelSpan destination) -> std::size_t {
          switch (header.layout) {
            case BmpLayout::kShift555:
              return zipgfx::Convert555Rows(header, source, destination, *table);
            case BmpLayout::kBitFields16:
              return zipgfx::ConvertBitFieldRows(header, scales, source, destination, *table);
            case BmpLayout::kPacked24:
              return zipgfx::PackRgb24Rows(header, source, destination, *table);
            case BmpLayout::kRgb32:
              return zipgfx::PackRgb32Rows(header, source, destination, *table);
            case BmpLayout::kBitFields32:
              return zipgfx::ConvertWideBitFieldRows(header, scales, source, destination, *table);
            default:
              return zipgfx::ConvertPaletteRows(header, palette, source, destination, *table);
          }
        };
      };
      if (!ExpectPlacementsAgree(converter, rows, pixels, header.evenWidth,
                                 std::string(kind.name) + " width " + std::to_string(width))) {
        return;
      }
    }
  }
}

// 8-bit rows of a picture large enough to be looked up two pixels at a time, with
// every pair of indices in them: every table gives the scalar table's pixels.
TEST(BmpRows, LargeEightBitPicturesLookColoursUpInPairsAsTheScalarLoopDoes) {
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
  const zipgfx::Palette565 palette = NoisePalette(5);
  const Bytes file = MakeBmp(spec);
  BmpHeader header;
  ASSERT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk);
  const ByteReader rows(file.data() + header.pixelOffset, file.size() - header.pixelOffset);
  std::vector<Pixel565> expected(header.resultSize / 2);
  ASSERT_EQ(
      zipgfx::ConvertPaletteRows(header, palette, rows, {expected.data(), expected.size()}, zipgfx::kScalarKernels),
      expected.size());
  for (const RowKernels* kernels : VectorTablesThisProcessorRuns()) {
    std::vector<Pixel565> actual(expected.size());
    EXPECT_EQ(zipgfx::ConvertPaletteRows(header, palette, rows, {actual.data(), actual.size()}, *kernels),
              actual.size());
    ExpectPixels(actual, expected, header.evenWidth, kernels->name);
  }
}

// An image of 256 x 256 holding every 16-bit value once, converted with every table:
// 5-5-5, and each mask case as bit fields, against the one-pixel functions.
TEST(BmpRows, Every16BitValueGivesTheScalarPixel) {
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
  for (const RowKernels* kernels : VectorTablesThisProcessorRuns()) {
    std::vector<MaskCase> cases = {{"5-5-5 rows", 0x7C00, 0x03E0, 0x001F}};
    cases.insert(cases.end(), std::begin(kMaskCases), std::end(kMaskCases));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const MaskCase& masks = cases[i];
      const Layout16 layout = i == 0 ? Layout16::k555 : Layout16::kBitFields;
      const auto scales = zipgfx::MakeBitFieldScales(masks.red, masks.green, masks.blue);
      std::fill(pixels.begin(), pixels.end(), kGuard);
      ASSERT_EQ(Convert16(layout, masks, header, rows, PixelSpan{pixels.data(), pixels.size()}, *kernels), 65536u);
      for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
        const auto word = static_cast<std::uint16_t>(value);
        const Pixel565 expected =
            layout == Layout16::k555 ? zipgfx::Convert555Pixel(word) : zipgfx::ConvertBitFieldPixel(scales, word);
        ASSERT_EQ(Hex(pixels[value]), Hex(expected)) << masks.name << " " << kernels->name << ": value " << Hex(value);
      }
    }
  }
}

// Masks drawn at random (any bits of the 32, as a file may hold them), every value.
TEST(BmpRows, RandomMasksGiveTheScalarPixels) {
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
    for (const RowKernels* kernels : VectorTablesThisProcessorRuns()) {
      ASSERT_EQ(zipgfx::ConvertBitFieldRows(header, scales, ReaderOf(bytes), PixelSpan{pixels.data(), pixels.size()},
                                            *kernels),
                65536u);
      for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
        ASSERT_EQ(Hex(pixels[value]), Hex(zipgfx::ConvertBitFieldPixel(scales, static_cast<std::uint16_t>(value))))
            << "masks " << Hex(red) << " " << Hex(green) << " " << Hex(blue) << " " << kernels->name << ": value "
            << Hex(value);
      }
    }
  }
}

// 32-bit values under masks drawn at random (any bits of the 32, sparse as often as
// dense): the rows of every table against the one-pixel function, over values drawn
// at random and the values with one bit set or clear.
TEST(BmpRows, RandomWideMasksGiveTheScalarPixels) {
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
    for (const RowKernels* kernels : VectorTablesThisProcessorRuns()) {
      ASSERT_EQ(zipgfx::ConvertWideBitFieldRows(header, scales, ReaderOf(bytes),
                                                PixelSpan{pixels.data(), pixels.size()}, *kernels),
                values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(Hex(pixels[i]), Hex(zipgfx::ConvertBitFieldPixel(scales, values[i])))
            << "masks " << Hex(red) << " " << Hex(green) << " " << Hex(blue) << " " << kernels->name << ": value "
            << Hex(values[i]);
      }
    }
  }
}

// The row kernels of every table at every length of 0 to 140, from sources of exactly
// their pixels' bytes (ASan sees any read past them) at four alignments, into rows of
// exactly their pixels: each converts the whole row into the one-pixel functions'
// pixels, and writes nothing before it (nor, as ASan sees, after it).
TEST(BmpRowKernels, ReadAndWriteOnlyTheirPixels) {
  using Run = std::function<void(const RowKernels&, const std::uint8_t*, Pixel565*, std::size_t)>;
  // The scalar pixel x of a row.
  using PixelOf = std::function<Pixel565(const std::uint8_t*, std::size_t)>;
  const auto fields = zipgfx::MakeBitFieldTables(zipgfx::MakeBitFieldScales(0x0F00, 0x00F0, 0x000F));
  const auto wideFields = zipgfx::MakeBitFieldTables(zipgfx::MakeBitFieldScales(0x3FF00000, 0x000FFC00, 0x000003FF));
  const zipgfx::Palette565 palette = NoisePalette(7);
  const zipgfx::Palette4Tables palette4(palette);
  zipgfx::Palette8Tables palette8;
  palette8.colors = palette.colors;
  palette8.split = zipgfx::SplitColorBytes<256>(palette);
  const zipgfx::ColorPairs pairs(palette);
  ASSERT_NE(pairs.Get(), nullptr);
  zipgfx::Palette8Tables palette8Pairs = palette8;
  palette8Pairs.pairs = pairs.Get();
  auto word = [](const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); };
  auto dword = [](const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
  };
  struct RowEntry {
    const char* name;
    std::size_t bitsPerPixel;  // of the source
    Run run;
    PixelOf scalar;
  } const kEntries[] = {
      {"5-5-5", 16, [](const RowKernels& k, auto in, auto out, auto width) { k.convert555(in, out, width); },
       [&](const std::uint8_t* row, std::size_t x) { return zipgfx::Convert555Pixel(word(row + 2 * x)); }},
      {"4-4-4", 16,
       [&](const RowKernels& k, auto in, auto out, auto width) { k.convertBitFields16(fields, in, out, width); },
       [&](const std::uint8_t* row, std::size_t x) {
         return zipgfx::ConvertBitFieldPixel(fields.scales, word(row + 2 * x));
       }},
      {"24-bit", 24, [](const RowKernels& k, auto in, auto out, auto width) { k.packRgb24(in, out, width); },
       [](const std::uint8_t* row, std::size_t x) {
         return zipgfx::PackPixel565(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
       }},
      {"32-bit", 32, [](const RowKernels& k, auto in, auto out, auto width) { k.packRgb32(in, out, width); },
       [](const std::uint8_t* row, std::size_t x) {
         return zipgfx::PackPixel565(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
       }},
      {"10-10-10", 32,
       [&](const RowKernels& k, auto in, auto out, auto width) { k.convertBitFields32(wideFields, in, out, width); },
       [&](const std::uint8_t* row, std::size_t x) {
         return zipgfx::ConvertBitFieldPixel(wideFields.scales, dword(row + 4 * x));
       }},
      {"4-bit indices", 4,
       [&](const RowKernels& k, auto in, auto out, auto width) { k.convertPalette4(palette4, in, out, width); },
       [&](const std::uint8_t* row, std::size_t x) {
         return palette.colors[x % 2 != 0 ? row[x / 2] & 0x0F : row[x / 2] >> 4];
       }},
      {"8-bit indices", 8,
       [&](const RowKernels& k, auto in, auto out, auto width) { k.convertPalette8(palette8, in, out, width); },
       [&](const std::uint8_t* row, std::size_t x) { return palette.colors[row[x]]; }},
      {"8-bit indices in pairs", 8,
       [&](const RowKernels& k, auto in, auto out, auto width) {
         k.convertPalette8(k.palette8TakesPairs ? palette8Pairs : palette8, in, out, width);
       },
       [&](const std::uint8_t* row, std::size_t x) { return palette.colors[row[x]]; }},
  };
  for (const RowKernels* kernels : TablesThisProcessorRuns()) {
    for (const RowEntry& entry : kEntries) {
      for (std::size_t width = 0; width <= 140; ++width) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
          const std::string name = std::string(entry.name) + " " + kernels->name + " width " + std::to_string(width) +
                                   " +" + std::to_string(offset);
          const std::size_t bytes = (width * entry.bitsPerPixel + 7) / 8;
          const Bytes noise = MakeNoise(bytes + 1, static_cast<std::uint32_t>(width + 100 * offset));
          // Heap blocks of exactly the bytes the kernel may touch.
          const auto in = std::make_unique<std::uint8_t[]>(offset + bytes);
          std::copy(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(bytes), in.get() + offset);
          const auto out = std::make_unique<Pixel565[]>(offset + width);
          std::fill(out.get(), out.get() + offset + width, kGuard);
          const std::uint8_t* source = in.get() + offset;
          entry.run(*kernels, source, out.get() + offset, width);
          for (std::size_t x = 0; x < offset; ++x) EXPECT_EQ(out[x], kGuard) << name << ": before, pixel " << x;
          for (std::size_t x = 0; x < width; ++x) {
            EXPECT_EQ(Hex(out[offset + x]), Hex(entry.scalar(source, x))) << name << ": pixel " << x;
          }
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

}  // namespace
