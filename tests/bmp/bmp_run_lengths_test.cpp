// The run-length decoder with every table this processor runs, held to the scalar
// table's, and the run-length kernels on their own: the run-length files of the
// layout tables and their lying ones, streams that put runs and literals of every
// length at every start column, streams cut at every byte, literals at the very end
// of their stream, and pictures 1 pixel narrower than, as wide as and 1 pixel wider
// than each vector width. The 8- and 4-bit rows, whose look-ups the literals share,
// are held to theirs at those widths too. Each stream and bitmap lies in a block of
// exactly its size, so that under ASan (natively) a read or write past either is seen.
// The RunLengthKernels tests run on emulated older processors too
// (tests/emulated_processors.cmake).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_level_kernels.h"
#include "bmp/bmp_palette.h"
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
using zipgfx::Palette565;
using zipgfx::Pixel565;
using zipgfx::PixelSpan;
using zipgfx::RowKernels;

// The vector widths in pixels: 8, 16 and 32 pixels fill a vector of 16, 32 and 64
// bytes, and 16, 32 and 64 8-bit indices one of 16, 32 and 64 bytes.
constexpr std::int32_t kVectorWidths[] = {8, 16, 32, 64};

// A palette of distinct colours, so that a pixel taken from the wrong index shows.
Palette565 DistinctPalette() {
  Palette565 palette;
  for (std::uint32_t i = 0; i < 256; ++i) palette.colors[i] = static_cast<Pixel565>(0x8000 | i * 97);
  return palette;
}

// splitmix64, the same on every build.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t bound) {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(((z ^ (z >> 31)) >> 32) * bound >> 32);
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }

 private:
  std::uint64_t state_;
};

// A run-length stream written code by code, for RLE8 (bits 8) or RLE4 (bits 4).
class StreamWriter {
 public:
  explicit StreamWriter(unsigned bits) : bits_(bits) {}

  // A run of count pixels of the byte value: one index, or (RLE4) two by turns.
  void Run(std::size_t count, std::uint8_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(count));
    bytes_.push_back(value);
  }
  // A literal of 3 to 255 indices, padded to 16 bits.
  void Literal(const std::vector<std::uint8_t>& indices) {
    bytes_.push_back(0);
    bytes_.push_back(static_cast<std::uint8_t>(indices.size()));
    const std::size_t start = bytes_.size();
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (bits_ == 8) {
        bytes_.push_back(indices[i]);
      } else if (i % 2 == 0) {
        bytes_.push_back(static_cast<std::uint8_t>(indices[i] << 4));
      } else {
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (indices[i] & 0x0F));
      }
    }
    if ((bytes_.size() - start) % 2 != 0) bytes_.push_back(0);
  }
  void Delta(std::uint8_t right, std::uint8_t up) { bytes_.insert(bytes_.end(), {0, 2, right, up}); }
  void EndOfLine() { bytes_.insert(bytes_.end(), {0, 0}); }
  void EndOfBitmap() { bytes_.insert(bytes_.end(), {0, 1}); }

  // count indices drawn at random (of 4 bits for RLE4).
  std::vector<std::uint8_t> Indices(std::size_t count, Random* random) const {
    std::vector<std::uint8_t> indices(count);
    for (std::uint8_t& index : indices) index = static_cast<std::uint8_t>(random->Below(bits_ == 8 ? 256 : 16));
    return indices;
  }
  // The index of pixel i of a run of value.
  std::uint8_t RunIndex(std::uint8_t value, std::size_t i) const {
    if (bits_ == 8) return value;
    return static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F);
  }

  const Bytes& Stream() const { return bytes_; }

 private:
  unsigned bits_;
  Bytes bytes_;
};

// The checked header of a file of width x height pixels holding rows: rows of
// indices (compression 0) or a run-length stream.
BmpHeader HeaderOf(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression,
                   const Bytes& rows) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bitCount;
  spec.compression = compression;
  spec.rows = rows;
  const Bytes file = MakeBmp(spec);
  BmpHeader header;
  EXPECT_EQ(zipgfx::ReadBmpHeader(ReaderOf(file), BmpPath::kConverted, &header), BmpCheck::kOk);
  return header;
}

// The checked header of a run-length picture: RLE8 of 8-bit indices, RLE4 of 4-bit.
BmpHeader RunLengthHeader(std::int32_t width, std::int32_t height, unsigned bits, const Bytes& stream) {
  return HeaderOf(width, height, static_cast<std::uint16_t>(bits), bits == 8 ? 1 : 2, stream);
}

struct Decoded {
  std::size_t written = 0;
  std::vector<Pixel565> pixels;  // all of the bitmap's memory
};

// The rows or the run-length stream of header's layout at one level, from a copy of
// bytes in a block of exactly their size into a bitmap of exactly its pixels, which
// start as guard words.
Decoded DecodeAt(const BmpHeader& header, const Palette565& palette, const std::uint8_t* bytes, std::size_t size,
                 const RowKernels& kernels) {
  const auto source = std::make_unique<std::uint8_t[]>(size);
  if (size != 0) std::memcpy(source.get(), bytes, size);
  Decoded decoded;
  decoded.pixels.assign(header.resultSize / sizeof(Pixel565), kGuard);
  const ByteReader reader(source.get(), size);
  const PixelSpan span{decoded.pixels.data(), decoded.pixels.size()};
  decoded.written = header.layout == BmpLayout::kRle8 || header.layout == BmpLayout::kRle4
                        ? zipgfx::DecodeRunLengths(header, palette, reader, span, kernels)
                        : zipgfx::ConvertPaletteRows(header, palette, reader, span, kernels);
  return decoded;
}

// The first pixel where actual differs from expected, as a failure; true when none does.
bool SamePixels(const Decoded& actual, const Decoded& expected, const BmpHeader& header, const std::string& name) {
  if (actual.written != expected.written || actual.pixels.size() != expected.pixels.size()) {
    ADD_FAILURE() << name << ": " << actual.written << " pixels written instead of " << expected.written;
    return false;
  }
  if (std::memcmp(actual.pixels.data(), expected.pixels.data(), actual.pixels.size() * sizeof(Pixel565)) == 0) {
    return true;
  }
  const auto difference = std::mismatch(actual.pixels.begin(), actual.pixels.end(), expected.pixels.begin());
  const std::size_t at = static_cast<std::size_t>(difference.first - actual.pixels.begin());
  ADD_FAILURE() << name << ": pixel (" << at % header.evenWidth << ", " << at / header.evenWidth << ") is "
                << Hex(*difference.first) << " instead of " << Hex(*difference.second);
  return false;
}

// Every vector table gives the scalar table's pixels; returns the scalar result.
Decoded ExpectTablesAgree(const BmpHeader& header, const Palette565& palette, const std::uint8_t* bytes,
                          std::size_t size, const std::string& name) {
  const Decoded reference = DecodeAt(header, palette, bytes, size, zipgfx::kScalarKernels);
  for (const RowKernels* kernels : VectorTablesThisProcessorRuns()) {
    if (!SamePixels(DecodeAt(header, palette, bytes, size, *kernels), reference, header,
                    name + " at " + kernels->name)) {
      break;
    }
  }
  return reference;
}

// The run-length and 4- and 8-bit files of the layout tables, true and lying: every
// table, the scalar one included, gives the pixels each file must give.
TEST(RunLengthKernels, TableFilesGiveTheirPixelsWithEveryTable) {
  struct Case {
    std::string name;
    const Bytes* entry;
    const Words* pixels;
  };
  const std::vector<LayoutBmp> layouts = LayoutBmps();
  const std::vector<LyingLayoutBmp> lying = LyingLayoutBmps();
  std::vector<Case> cases;
  for (const LayoutBmp& bmp : layouts) cases.push_back({bmp.name, &bmp.entry, &bmp.pixels});
  for (const LyingLayoutBmp& bmp : lying) {
    if (bmp.reason == BmpCheck::kOk) cases.push_back({"lying: " + bmp.name, &bmp.entry, &bmp.pixels});
  }
  int runLengthFiles = 0;
  for (const Case& c : cases) {
    BmpHeader header;
    if (zipgfx::ReadBmpHeader(ReaderOf(*c.entry), BmpPath::kConverted, &header) != BmpCheck::kOk) continue;
    const bool runLengths = header.layout == BmpLayout::kRle8 || header.layout == BmpLayout::kRle4;
    if (!runLengths && header.layout != BmpLayout::kPalette4 && header.layout != BmpLayout::kPalette8) continue;
    runLengthFiles += runLengths ? 1 : 0;
    const Palette565 palette = zipgfx::MakePalette565(header, ReaderOf(*c.entry));
    const ByteReader rows = zipgfx::PixelRowsOf(header, ReaderOf(*c.entry));
    Decoded expected;
    expected.written = c.pixels->size();
    expected.pixels.assign(c.pixels->begin(), c.pixels->end());
    for (const RowKernels* kernels : TablesThisProcessorRuns()) {
      SamePixels(DecodeAt(header, palette, rows.Data(), rows.Size(), *kernels), expected, header,
                 c.name + " at " + kernels->name);
    }
  }
  EXPECT_GE(runLengthFiles, 10);
}

// A picture of width rows of width pixels; row s holds, from column s on, a run (or a
// literal) of length pixels: the columns before it are reached by a delta, a run or a
// literal by turns, and a few short codes and a delta follow it before the end of
// line. Runs and literals longer than the rest of the row are cut there.
struct ColumnPicture {
  Bytes stream;
  // The indices the code under test puts at (s, s) and on, per row, as far as the row
  // reaches.
  std::vector<std::vector<std::uint8_t>> tested;
};

ColumnPicture MakeColumnPicture(unsigned bits, bool literal, std::size_t length, std::size_t width,
                                std::uint64_t seed) {
  Random random(seed);
  StreamWriter writer(bits);
  ColumnPicture picture;
  for (std::size_t s = 0; s < width; ++s) {
    // To column s.
    for (std::size_t x = 0; x < s;) {
      const std::size_t step = std::min<std::size_t>(s - x, 255);
      if (s % 3 == 0) {
        writer.Delta(static_cast<std::uint8_t>(step), 0);
      } else if (s % 3 == 2 && step >= 3) {
        writer.Literal(writer.Indices(step, &random));
      } else {
        writer.Run(step, random.Byte());
      }
      x += step;
    }
    std::vector<std::uint8_t> indices;
    if (literal) {
      indices = writer.Indices(length, &random);
      writer.Literal(indices);
    } else {
      const std::uint8_t value = random.Byte();
      writer.Run(length, value);
      for (std::size_t i = 0; i < length; ++i) indices.push_back(writer.RunIndex(value, i));
    }
    indices.resize(std::min(length, width - s));
    picture.tested.push_back(indices);
    // Short runs (those of the four-codes-a-check loop), a short literal and a delta.
    for (std::uint32_t codes = random.Below(4); codes > 0; --codes) {
      const std::uint32_t kind = random.Below(8);
      if (kind < 5) {
        writer.Run(1 + random.Below(8), random.Byte());
      } else if (kind < 7) {
        writer.Literal(writer.Indices(3 + random.Below(14), &random));
      } else {
        writer.Delta(static_cast<std::uint8_t>(random.Below(6)), 0);
      }
    }
    if (s + 1 < width) writer.EndOfLine();
  }
  // An end of bitmap, or a stream that just ends.
  if (length % 2 != 0) writer.EndOfBitmap();
  picture.stream = writer.Stream();
  return picture;
}

// Runs of every length of 1 to 255 and literals of every length of 3 to 255, each at
// every start column of a picture 263 pixels wide (odd: a repeated last column), so
// that each meets every alignment of every vector width and is cut by the row's end
// at every distance.
TEST(RunLengths, RunsAndLiteralsOfEveryLengthAtEveryStartColumn) {
  constexpr std::size_t kWidth = 263;
  const Palette565 palette = DistinctPalette();
  for (unsigned bits : {8u, 4u}) {
    for (bool literal : {false, true}) {
      for (std::size_t length = literal ? 3 : 1; length <= 255; ++length) {
        const ColumnPicture picture = MakeColumnPicture(bits, literal, length, kWidth, length * 4 + bits + literal);
        const BmpHeader header = RunLengthHeader(kWidth, kWidth, bits, picture.stream);
        const std::string name = std::string(bits == 8 ? "RLE8 " : "RLE4 ") + (literal ? "literal" : "run") + " of " +
                                 std::to_string(length);
        const Decoded reference =
            ExpectTablesAgree(header, palette, picture.stream.data(), picture.stream.size(), name);
        if (::testing::Test::HasFailure()) return;
        // The stream does what it was written for: the code starts at column s of row s.
        for (std::size_t s = 0; s < kWidth; ++s) {
          const std::vector<std::uint8_t>& indices = picture.tested[s];
          for (std::size_t i = 0; i < indices.size(); ++i) {
            const Pixel565 pixel = reference.pixels[s * header.evenWidth + s + i];
            if (pixel != palette.colors[indices[i]]) {
              FAIL() << name << ": row " << s << ", pixel " << i << " of the code is " << Hex(pixel) << " instead of "
                     << Hex(palette.colors[indices[i]]);
            }
          }
        }
      }
    }
  }
}

// A stream of about codes codes of every kind: runs and literals of 1 to 255 pixels
// (short ones more often), ends of line, deltas (some past the picture's end) and
// now and then an end of bitmap.
Bytes MakeMixedStream(unsigned bits, std::uint32_t codes, std::size_t width, Random* random) {
  StreamWriter writer(bits);
  auto length = [random, width](std::uint32_t shortest) {
    const std::uint32_t kind = random->Below(4);
    if (kind == 0) return shortest + random->Below(256 - shortest);  // any
    if (kind == 1) return std::max<std::uint32_t>(shortest, static_cast<std::uint32_t>(width) - 1 + random->Below(3));
    return shortest + random->Below(17 - shortest);  // short
  };
  for (std::uint32_t i = 0; i < codes; ++i) {
    const std::uint32_t kind = random->Below(100);
    if (kind < 50) {
      writer.Run(length(1), random->Byte());
    } else if (kind < 75) {
      writer.Literal(writer.Indices(length(3), random));
    } else if (kind < 87) {
      writer.EndOfLine();
    } else if (kind < 97) {
      writer.Delta(static_cast<std::uint8_t>(random->Below(random->Below(2) == 0 ? 8 : 256)),
                   static_cast<std::uint8_t>(random->Below(random->Below(4) == 0 ? 8 : 2)));
    } else {
      writer.EndOfBitmap();
    }
  }
  return writer.Stream();
}

// Mixed streams on pictures of the vector widths and of either side of them, each cut
// after every byte: a run, literal, delta or padding byte cut short must give the same
// pixels at every level, and no level reads past the cut.
TEST(RunLengths, StreamsCutAtEveryByte) {
  const Palette565 palette = DistinctPalette();
  std::uint64_t seed = 1;
  for (unsigned bits : {8u, 4u}) {
    for (std::int32_t vector : kVectorWidths) {
      for (std::int32_t width : {vector - 1, vector, vector + 1}) {
        for (int trial = 0; trial < 3; ++trial) {
          Random random(seed++);
          const Bytes stream = MakeMixedStream(bits, 24, static_cast<std::size_t>(width), &random);
          const BmpHeader header = RunLengthHeader(width, 5, bits, stream);
          for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            const std::string name = std::string(bits == 8 ? "RLE8" : "RLE4") + " width " + std::to_string(width) +
                                     ", stream " + std::to_string(seed) + " cut to " + std::to_string(cut) + " of " +
                                     std::to_string(stream.size()) + " bytes";
            ExpectTablesAgree(header, palette, stream.data(), cut, name);
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

// Pictures 1 pixel narrower than, as wide as and 1 pixel wider than each vector width:
// mixed run-length streams (runs and literals as long as the row, or a pixel either
// side of that, among them), and rows of 8- and 4-bit indices.
TEST(RunLengths, WidthsAroundEachVectorWidth) {
  const Palette565 palette = DistinctPalette();
  std::uint64_t seed = 1000;
  for (std::int32_t vector : kVectorWidths) {
    for (std::int32_t width : {vector - 1, vector, vector + 1}) {
      for (unsigned bits : {8u, 4u}) {
        const std::string format = bits == 8 ? "RLE8" : "RLE4";
        for (int trial = 0; trial < 8; ++trial) {
          Random random(seed++);
          const Bytes stream = MakeMixedStream(bits, 160, static_cast<std::size_t>(width), &random);
          const BmpHeader header = RunLengthHeader(width, 24, bits, stream);
          ExpectTablesAgree(header, palette, stream.data(), stream.size(),
                            format + " width " + std::to_string(width) + ", trial " + std::to_string(trial));
        }
        const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
        const Bytes rows = MakeNoise(std::size_t{rowSize} * 24, static_cast<std::uint32_t>(seed++));
        const BmpHeader header = HeaderOf(width, 24, static_cast<std::uint16_t>(bits), 0, rows);
        ExpectTablesAgree(header, palette, rows.data(), rows.size(),
                          std::to_string(bits) + "-bit rows, width " + std::to_string(width));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// An RLE8 stream of about codes codes, mostly runs of 1 to 10 pixels (the vector loops
// take those of up to 8) with ends of line, deltas, literals and stray bytes among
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

// Every width of 1 to 70 of RLE8 and RLE4 pictures of three rows, the stream and the
// bitmap each placed at four alignments: every table gives the scalar table's pixels.
TEST(RunLengths, EveryWidthAndAlignmentGivesTheScalarPixels) {
  Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, 99);
  std::memcpy(palette.colors, colors.data(), colors.size());
  for (std::int32_t width = 1; width <= 70; ++width) {
    for (unsigned bits : {8u, 4u}) {
      const std::uint32_t compression = bits == 8 ? 1 : 2;
      const std::uint32_t seed = static_cast<std::uint32_t>(width * 3) + bits + compression;
      const Bytes stream = MakeRle8Stream(static_cast<std::uint32_t>(width) * 5, seed);
      const BmpHeader header = RunLengthHeader(width, 3, bits, stream);
      const std::size_t pixels = header.resultSize / 2;
      auto decoder = [&](const RowKernels& kernels) -> RowsConversion {
        return [&, table = &kernels](const ByteReader& source, PixelSpan destination) {
          return zipgfx::DecodeRunLengths(header, palette, source, destination, *table);
        };
      };
      const std::string name = std::string(bits == 8 ? "RLE8" : "RLE4") + " width " + std::to_string(width);
      if (!ExpectPlacementsAgree(decoder, stream, pixels, header.evenWidth, name)) return;
    }
  }
}

// Every literal length of 3 to 255, RLE8 and RLE4, after a first literal (which lets
// the vector loops take short literals themselves), at the very end of a stream in a
// block of exactly its size: the stream ends right after the literal, after its
// padding, or after an end of bitmap. No table reads past the stream (ASan watches),
// and every one gives the scalar table's pixels.
TEST(RunLengths, LiteralsAtTheEndOfTheirStream) {
  constexpr std::int32_t kWidth = 270;
  const Palette565 palette = DistinctPalette();
  for (unsigned bits : {8u, 4u}) {
    for (std::size_t length = 3; length <= 255; ++length) {
      Random random(length * 8 + bits);
      StreamWriter writer(bits);
      writer.Literal(writer.Indices(3, &random));
      writer.Literal(writer.Indices(length, &random));
      const Bytes padded = writer.Stream();
      const std::size_t literalBytes = bits == 8 ? length : (length + 1) / 2;
      // The stream as the literal's last index, its padding or an end of bitmap ends it.
      std::vector<Bytes> ends = {padded};
      if (literalBytes % 2 != 0) ends.push_back(Bytes(padded.begin(), padded.end() - 1));
      writer.EndOfBitmap();
      ends.push_back(writer.Stream());
      for (const Bytes& stream : ends) {
        const BmpHeader header = RunLengthHeader(kWidth, 1, bits, stream);
        const std::string name = std::string(bits == 8 ? "RLE8" : "RLE4") + " literal of " + std::to_string(length) +
                                 ", stream of " + std::to_string(stream.size()) + " bytes";
        ExpectTablesAgree(header, palette, stream.data(), stream.size(), name);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Each distinct kernel of an entry of the tables this processor runs, once, with the
// name of the first table that has it.
template <typename Kernel>
std::vector<std::pair<std::string, Kernel>> DistinctKernels(Kernel RowKernels::*entry, bool withScalar) {
  std::vector<std::pair<std::string, Kernel>> kernels;
  for (const RowKernels* table : withScalar ? TablesThisProcessorRuns() : VectorTablesThisProcessorRuns()) {
    const Kernel kernel = table->*entry;
    const bool seen =
        std::any_of(kernels.begin(), kernels.end(), [kernel](const auto& k) { return k.second == kernel; });
    if (!seen) kernels.emplace_back(table->name, kernel);
  }
  return kernels;
}

zipgfx::RunLengthTables MakeTables(const Palette565& palette, unsigned bits) {
  zipgfx::RunLengthTables tables;
  tables.colors = palette.colors;
  tables.runs = zipgfx::MakeRunColors(palette, bits);
  tables.nibbles = zipgfx::SplitColorBytes<16>(palette);
  tables.split = zipgfx::SplitColorBytes<256>(palette);
  return tables;
}

Palette565 NoisePalette(std::uint32_t seed) {
  Palette565 palette;
  const Bytes colors = MakeNoise(sizeof palette.colors, seed);
  std::memcpy(palette.colors, colors.data(), colors.size());
  return palette;
}

// Pixel i of a run of value, as the scalar decoder writes it.
Pixel565 RunPixel(const Palette565& palette, unsigned bits, std::uint8_t value, std::size_t i) {
  if (bits == 8) return palette.colors[value];
  return palette.colors[i % 2 == 0 ? value >> 4 : value & 0x0F];
}

// The bytes of a literal of pixels indices, before its padding, and its pixel i.
std::size_t LiteralBytes(unsigned bits, std::size_t pixels) { return bits == 8 ? pixels : (pixels + 1) / 2; }
Pixel565 LiteralPixel(const Palette565& palette, unsigned bits, const std::uint8_t* indices, std::size_t i) {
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

// The run loops of the vector tables.
struct RunLoop {
  std::string name;
  unsigned bits;
  zipgfx::RunLoopKernel run;
  // RLE4 literals are taken by the loops that have SSSE3's look-up for them: AVX2's
  // and AVX-512's (SSSE3 shares SSE2's loop).
  bool takesLiterals;
};
std::vector<RunLoop> VectorRunLoops() {
  std::vector<RunLoop> loops;
  for (const auto& [name, run] : DistinctKernels(&RowKernels::expandRuns8, false))
    loops.push_back({name, 8, run, true});
  for (const auto& [name, run] : DistinctKernels(&RowKernels::expandRuns4, false)) {
    loops.push_back({name, 4, run, run != zipgfx::kSse2Kernels.expandRuns4});
  }
  return loops;
}

// The run loops alone, at row widths around each vector width and from every start
// column, over streams of exactly their bytes (ASan sees any read past them), with
// RLE8 and RLE4 colours: each takes only runs and literals, stops only where the next
// code is another escape, would store past the row, is cut by the stream's end or is
// missing, stores nothing past the row and leaves the codes' colours before its
// column.
TEST(RunLengthKernels, RunLoopsStayInsideTheRowAndTheStream) {
  const Palette565 palette = NoisePalette(3);
  for (const RunLoop& loop : VectorRunLoops()) {
    const unsigned bits = loop.bits;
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
        const std::size_t used = loop.run(tables, in.get(), stream.size(), row.pixels.get(), width, &x);
        const std::string name = loop.name + " RLE" + std::to_string(bits) + " width " + std::to_string(width) +
                                 " from " + std::to_string(start);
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
          const bool takesLiteral =
              loop.takesLiterals && literal >= 3 && literal <= room && stream.size() - used - 2 >= bytes + (bytes & 1);
          const bool takes = count != 0 ? (count <= 8 && room >= 8) || (count > 8 && count <= room) : takesLiteral;
          EXPECT_FALSE(takes) << name << ": stopped at " << used;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Every run length of 1 to 255 from every start column of rows around the vector
// widths, alone in a stream of its two bytes: taken exactly when the loop's rule says
// so, and then its pixels and nothing past the row.
TEST(RunLengthKernels, RunsOfEveryLengthFromEveryColumn) {
  const Palette565 palette = NoisePalette(11);
  for (const RunLoop& loop : VectorRunLoops()) {
    const unsigned bits = loop.bits;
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
          const std::size_t used = loop.run(tables, in.get(), 2, row.pixels.get(), width, &x);
          const std::size_t room = width - start;
          const bool taken = (count <= 8 && room >= 8) || (count > 8 && count <= room);
          auto name = [&] {
            return loop.name + " RLE" + std::to_string(bits) + " width " + std::to_string(width) + " from " +
                   std::to_string(start) + " count " + std::to_string(count);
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

// The fills alone, as the decoder calls them for runs cut at the row's end: every
// count of 0 to 300 at four alignments writes exactly count pixels.
TEST(RunLengthKernels, RunFillsWriteExactlyTheirPixels) {
  const Palette565 palette = NoisePalette(13);
  for (const auto& [fillName, fill] : DistinctKernels(&RowKernels::fillRun, true)) {
    for (unsigned bits : {8u, 4u}) {
      const zipgfx::RunLengthTables tables = MakeTables(palette, bits);
      for (std::size_t count = 0; count <= 300; ++count) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
          const std::uint8_t value = static_cast<std::uint8_t>(count * 5 + offset);
          GuardedRow row(offset + count);
          fill(tables.runs.pairs[value], row.pixels.get() + offset, count);
          const std::string name = fillName + " RLE" + std::to_string(bits) + " count " + std::to_string(count) + " +" +
                                   std::to_string(offset);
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

// The literal kernels: every count of 1 to 255, from streams of exactly the literal's
// bytes and of up to 70 more (ASan sees any read past them), into rows of exactly the
// count and of up to 70 more pixels: the literal's pixels, nothing stored past the
// row.
TEST(RunLengthKernels, LiteralsOfEveryLengthStayInsideTheStreamAndTheRow) {
  struct Literal {
    std::string name;
    unsigned bits;
    zipgfx::LiteralKernel run;
  };
  std::vector<Literal> literals;
  for (const auto& [name, run] : DistinctKernels(&RowKernels::expandLiteral8, true)) literals.push_back({name, 8, run});
  for (const auto& [name, run] : DistinctKernels(&RowKernels::expandLiteral4, true)) literals.push_back({name, 4, run});
  const Palette565 palette = NoisePalette(17);
  for (const Literal& literal : literals) {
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
          const std::string name = "RLE" + std::to_string(literal.bits) + " " + literal.name + " count " +
                                   std::to_string(count) + " bytes +" + std::to_string(moreBytes) + " pixels +" +
                                   std::to_string(morePixels);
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

}  // namespace
