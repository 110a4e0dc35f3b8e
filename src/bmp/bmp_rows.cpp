#include "bmp/bmp_rows.h"

#include <algorithm>
#include <cstring>

namespace zipgfx {
namespace {

// Rows that lie wholly inside both the source and the destination.
std::size_t RowsThatFit(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  if (header.sourceRowSize == 0 || header.evenWidth == 0) return 0;
  const std::size_t sourceRows = source.Size() / header.sourceRowSize;
  const std::size_t destinationRows = destination.size / header.evenWidth;
  return std::min<std::size_t>({header.rowCount, sourceRows, destinationRows});
}

// The stored width, when each source row holds that many pixels of bitsPerPixel bits
// and the even width is no less; else 0, and nothing is converted.
std::uint32_t StoredWidth(const BmpHeader& header, std::uint32_t bitsPerPixel) {
  if (header.width <= 0 || header.evenWidth < static_cast<std::uint32_t>(header.width)) return 0;
  const std::uint32_t width = static_cast<std::uint32_t>(header.width);
  const std::uint64_t rowBytes = (std::uint64_t{width} * bitsPerPixel + 7) / 8;
  return header.sourceRowSize < rowBytes ? 0 : width;
}

// Runs convert(sourceRow, destinationRow) over the rows that fit.
template <typename ConvertRow>
std::size_t ForEachRow(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                       ConvertRow convertRow) {
  const std::size_t rows = RowsThatFit(header, source, destination);
  const std::uint8_t* sourceRow = source.Data();
  Pixel565* destinationRow = destination.data;
  for (std::size_t row = 0; row < rows; ++row) {
    convertRow(sourceRow, destinationRow);
    sourceRow += header.sourceRowSize;
    destinationRow += header.evenWidth;
  }
  return rows * header.evenWidth;
}

// Rows of width pixels through a kernel and its tables, the extra column of an odd
// width repeating the last pixel.
template <typename Tables>
std::size_t ConvertRowsWith(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                            LookUpRowKernel<Tables> kernel, const Tables& tables, std::uint32_t width) {
  const std::uint32_t evenWidth = header.evenWidth;
  return ForEachRow(header, source, destination,
                    [kernel, &tables, width, evenWidth](const std::uint8_t* in, Pixel565* out) {
                      kernel(tables, in, out, width);
                      RepeatLastColumn(out, width, evenWidth);
                    });
}

std::size_t ConvertRowsWith(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowKernel kernel,
                            std::uint32_t width) {
  const std::uint32_t evenWidth = header.evenWidth;
  return ForEachRow(header, source, destination, [kernel, width, evenWidth](const std::uint8_t* in, Pixel565* out) {
    kernel(in, out, width);
    RepeatLastColumn(out, width, evenWidth);
  });
}

// One row of 1- or 2-bit indices. Its loop of one look-up and one store a byte took
// 1.5 times as long when other code moved it across a 64-byte line of code, so GCC
// starts it on one (clang has no such attribute; its builds are the tests').
#if defined(__GNUC__) && !defined(__clang__)
#define ZIPGFX_LOOPS_ON_CODE_LINES __attribute__((noinline, optimize("align-loops=64")))
#else
#define ZIPGFX_LOOPS_ON_CODE_LINES __attribute__((noinline))
#endif
template <unsigned kBits>
ZIPGFX_LOOPS_ON_CODE_LINES void ExpandIndexRow(const ByteColors<kBits>& table, const std::uint8_t* in, Pixel565* out,
                                               std::uint32_t width) {
  table.ExpandRow(in, out, width);
}

// The rows of 1- and 2-bit indices, which have no vector kernels: a byte's pixels
// through one look-up.
template <unsigned kBits>
std::size_t ExpandPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                              PixelSpan destination, std::uint32_t width) {
  const ByteColors<kBits> table(palette);
  const std::uint32_t evenWidth = header.evenWidth;
  return ForEachRow(header, source, destination, [&table, width, evenWidth](const std::uint8_t* in, Pixel565* out) {
    ExpandIndexRow<kBits>(table, in, out, width);
    RepeatLastColumn(out, width, evenWidth);
  });
}

}  // namespace

std::size_t CopyPixelBlock(const ByteReader& source, std::size_t length, PixelSpan destination) {
  const std::size_t bytes = std::min({length, source.Size(), destination.size * sizeof(Pixel565)});
  if (bytes != 0) std::memcpy(destination.data, source.Data(), bytes);
  return bytes / sizeof(Pixel565);
}

std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                           const RowKernels& kernels) {
  // 16-bit rows are exactly evenWidth pixels long; nothing else would fit a row.
  if (header.sourceRowSize != header.evenWidth * 2) return 0;
  return ConvertRowsWith(header, source, destination, kernels.convert555, header.evenWidth);
}

std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination, const RowKernels& kernels) {
  if (header.sourceRowSize != header.evenWidth * 2) return 0;
  return ConvertRowsWith(header, source, destination, kernels.convertBitFields16, MakeBitFieldTables(scales),
                         header.evenWidth);
}

std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                          const RowKernels& kernels) {
  // The kernels read only the row's 3 * width pixel bytes, never its padding.
  const std::uint32_t width = StoredWidth(header, 24);
  if (width == 0) return 0;
  return ConvertRowsWith(header, source, destination, kernels.packRgb24, width);
}

std::size_t PackRgb32Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination,
                          const RowKernels& kernels) {
  const std::uint32_t width = StoredWidth(header, 32);
  if (width == 0) return 0;
  return ConvertRowsWith(header, source, destination, kernels.packRgb32, width);
}

std::size_t ConvertWideBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                    PixelSpan destination, const RowKernels& kernels) {
  const std::uint32_t width = StoredWidth(header, 32);
  if (width == 0) return 0;
  return ConvertRowsWith(header, source, destination, kernels.convertBitFields32, MakeBitFieldTables(scales), width);
}

std::size_t ConvertPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                               PixelSpan destination, const RowKernels& kernels) {
  const std::uint32_t width = StoredWidth(header, header.bitCount);
  if (width == 0) return 0;
  switch (header.bitCount) {
    case 1:
      return ExpandPaletteRows<1>(header, palette, source, destination, width);
    case 2:
      return ExpandPaletteRows<2>(header, palette, source, destination, width);
    case 4:
      return ConvertRowsWith(header, source, destination, kernels.convertPalette4, Palette4Tables(palette), width);
    case 8: {
      // Colour pairs pay for their table only in a large picture.
      const ColorPairs pairs =
          kernels.palette8TakesPairs && std::uint64_t{width} * header.rowCount >= ColorPairs::kWorthwhilePixels
              ? ColorPairs(palette)
              : ColorPairs();
      Palette8Tables tables;
      tables.colors = palette.colors;
      tables.pairs = pairs.Get();
      tables.split = SplitColorBytes<256>(palette);
      return ConvertRowsWith(header, source, destination, kernels.convertPalette8, tables, width);
    }
    default:
      break;
  }
  return 0;
}

}  // namespace zipgfx
