#include "bmp/bmp_rows.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "bmp/bmp_vector_rows.h"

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

// The pixels of every byte of 1-, 2- or 4-bit indices, leftmost pixel first, made once
// per image, so that a byte of indices is one look-up.
template <unsigned kBits>
struct ByteColors {
  static constexpr unsigned kPerByte = 8 / kBits;
  Pixel565 pixels[256][kPerByte];

  explicit ByteColors(const Palette565& palette) {
    constexpr unsigned kIndexMask = (1u << kBits) - 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned i = 0; i < kPerByte; ++i) {
        pixels[byte][i] = palette.colors[byte >> (8 - kBits * (i + 1)) & kIndexMask];
      }
    }
  }

  // Pixels from to width of a row; from is a multiple of kPerByte.
  void ExpandRow(const std::uint8_t* in, Pixel565* out, std::size_t from, std::size_t width) const {
    std::size_t x = from;
    for (; x + kPerByte <= width; x += kPerByte) CopyPixels(pixels[in[x / kPerByte]], kPerByte, out + x);
    if (x < width) CopyPixels(pixels[in[x / kPerByte]], width - x, out + x);
  }
};

template <unsigned kBits>
std::size_t ExpandPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                              PixelSpan destination, std::uint32_t width) {
  const ByteColors<kBits> table(palette);
  const std::uint32_t evenWidth = header.evenWidth;
  return ForEachRow(header, source, destination, [&table, width, evenWidth](const std::uint8_t* in, Pixel565* out) {
    table.ExpandRow(in, out, 0, width);
    RepeatLastColumn(out, width, evenWidth);
  });
}

}  // namespace

std::size_t CopyPixelBlock(const ByteReader& source, std::size_t length, PixelSpan destination) {
  const std::size_t bytes = std::min({length, source.Size(), destination.size * sizeof(Pixel565)});
  if (bytes != 0) std::memcpy(destination.data, source.Data(), bytes);
  return bytes / sizeof(Pixel565);
}

std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  return Convert555Rows(header, source, destination, RowCodeOfProcessor());
}

std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowCode code) {
  // 16-bit rows are exactly evenWidth pixels long; nothing else would fit a row.
  if (header.sourceRowSize != header.evenWidth * 2) return 0;
  const std::uint32_t width = header.evenWidth;
  code = std::min(code, RowCodeOfProcessor());
  const auto vectorRow = code >= RowCode::kAvx2   ? Convert555RowAvx2
                         : code >= RowCode::kSse2 ? Convert555RowSse2
                                                  : nullptr;
  return ForEachRow(header, source, destination, [width, vectorRow](const std::uint8_t* in, Pixel565* out) {
    std::size_t x = vectorRow != nullptr ? vectorRow(in, out, width) : 0;
    for (; x < width; ++x) out[x] = Convert555Pixel(LoadLittleEndian16(in + 2 * x));
  });
}

std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination) {
  return ConvertBitFieldRows(header, scales, source, destination, RowCodeOfProcessor());
}

std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination, RowCode code) {
  if (header.sourceRowSize != header.evenWidth * 2) return 0;
  const std::uint32_t width = header.evenWidth;
  const BitFieldScales local = scales;  // kept in registers across the loop
  const BitFieldLanes lanes = MakeBitFieldLanes(scales);
  code = std::min(code, RowCodeOfProcessor());
  const auto vectorRow = code >= RowCode::kAvx2   ? ConvertBitFieldRowAvx2
                         : code >= RowCode::kSse2 ? ConvertBitFieldRowSse2
                                                  : nullptr;
  return ForEachRow(header, source, destination,
                    [width, local, &lanes, vectorRow](const std::uint8_t* in, Pixel565* out) {
                      std::size_t x = vectorRow != nullptr ? vectorRow(lanes, in, out, width) : 0;
                      for (; x < width; ++x) out[x] = ConvertBitFieldPixel(local, LoadLittleEndian16(in + 2 * x));
                    });
}

std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  return PackRgb24Rows(header, source, destination, RowCodeOfProcessor());
}

std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowCode code) {
  if (header.width <= 0 || header.sourceRowSize < std::uint64_t{3} * static_cast<std::uint32_t>(header.width) ||
      header.evenWidth < static_cast<std::uint32_t>(header.width)) {
    return 0;
  }
  const std::uint32_t width = static_cast<std::uint32_t>(header.width);
  const bool extraColumn = header.evenWidth > width;
  code = std::min(code, RowCodeOfProcessor());
  const auto vectorRow = code >= RowCode::kAvx2    ? PackRgb24RowAvx2
                         : code >= RowCode::kSsse3 ? PackRgb24RowSsse3
                                                   : nullptr;
  return ForEachRow(header, source, destination,
                    [width, extraColumn, vectorRow](const std::uint8_t* in, Pixel565* out) {
                      // The vector rows read only the row's 3 * width pixel bytes, never its padding.
                      std::size_t x = vectorRow != nullptr ? vectorRow(in, out, width) : 0;
                      for (; x < width; ++x) out[x] = PackPixel565(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                      if (extraColumn) out[width] = out[width - 1];
                    });
}

std::size_t PackRgb32Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  return PackRgb32Rows(header, source, destination, RowCodeOfProcessor());
}

std::size_t PackRgb32Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination, RowCode code) {
  const std::uint32_t width = StoredWidth(header, 32);
  if (width == 0) return 0;
  code = std::min(code, RowCodeOfProcessor());
  const auto vectorRow = code >= RowCode::kAvx2   ? PackRgb32RowAvx2
                         : code >= RowCode::kSse2 ? PackRgb32RowSse2
                                                  : nullptr;
  const std::uint32_t evenWidth = header.evenWidth;
  return ForEachRow(header, source, destination, [width, evenWidth, vectorRow](const std::uint8_t* in, Pixel565* out) {
    std::size_t x = vectorRow != nullptr ? vectorRow(in, out, width) : 0;
    for (; x < width; ++x) out[x] = PackPixel565(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
    RepeatLastColumn(out, width, evenWidth);
  });
}

std::size_t ConvertWideBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                    PixelSpan destination) {
  return ConvertWideBitFieldRows(header, scales, source, destination, RowCodeOfProcessor());
}

std::size_t ConvertWideBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                    PixelSpan destination, RowCode code) {
  const std::uint32_t width = StoredWidth(header, 32);
  if (width == 0) return 0;
  const BitFieldScales local = scales;
  const WideBitFieldLanes lanes = MakeWideBitFieldLanes(scales);
  code = std::min(code, RowCodeOfProcessor());
  const auto vectorRow = code >= RowCode::kAvx2   ? ConvertWideBitFieldRowAvx2
                         : code >= RowCode::kSse2 ? ConvertWideBitFieldRowSse2
                                                  : nullptr;
  const std::uint32_t evenWidth = header.evenWidth;
  return ForEachRow(header, source, destination,
                    [width, evenWidth, local, &lanes, vectorRow](const std::uint8_t* in, Pixel565* out) {
                      std::size_t x = vectorRow != nullptr ? vectorRow(lanes, in, out, width) : 0;
                      for (; x < width; ++x) out[x] = ConvertBitFieldPixel(local, LoadLittleEndian32(in + 4 * x));
                      RepeatLastColumn(out, width, evenWidth);
                    });
}

std::size_t ConvertPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                               PixelSpan destination) {
  return ConvertPaletteRows(header, palette, source, destination, RowCodeOfProcessor());
}

std::size_t ConvertPaletteRows(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                               PixelSpan destination, RowCode code) {
  const std::uint32_t width = StoredWidth(header, header.bitCount);
  if (width == 0) return 0;
  code = std::min(code, RowCodeOfProcessor());
  const std::uint32_t evenWidth = header.evenWidth;
  switch (header.bitCount) {
    case 1:
      return ExpandPaletteRows<1>(header, palette, source, destination, width);
    case 2:
      return ExpandPaletteRows<2>(header, palette, source, destination, width);
    case 4: {
      const ByteColors<4> table(palette);
      const NibblePalette nibbles = MakeNibblePalette(palette);
      const auto vectorRow = code >= RowCode::kAvx2    ? ConvertPalette4RowAvx2
                             : code >= RowCode::kSsse3 ? ConvertPalette4RowSsse3
                                                       : nullptr;
      return ForEachRow(header, source, destination,
                        [&table, &nibbles, width, evenWidth, vectorRow](const std::uint8_t* in, Pixel565* out) {
                          // The vector rows convert an even number of pixels: whole bytes.
                          const std::size_t x = vectorRow != nullptr ? vectorRow(nibbles, in, out, width) : 0;
                          table.ExpandRow(in, out, x, width);
                          RepeatLastColumn(out, width, evenWidth);
                        });
    }
    case 8: {
      const Pixel565* colors = palette.colors;
      const bool vectors = code >= RowCode::kSse2;
      const bool permutes = code >= RowCode::kAvx512;
      const ColorPairs pairs =
          vectors && !permutes && std::uint64_t{width} * header.rowCount >= ColorPairs::kWorthwhilePixels
              ? ColorPairs(palette)
              : ColorPairs();
      const SplitPalette split = permutes ? MakeSplitPalette(palette) : SplitPalette();
      return ForEachRow(
          header, source, destination,
          [colors, &pairs, &split, width, evenWidth, vectors, permutes](const std::uint8_t* in, Pixel565* out) {
            // The permutes take 64 pixels a step, the other loops the rest of them.
            std::size_t x = permutes ? ConvertPalette8RowAvx512(split, in, out, width) : 0;
            if (pairs.Get() != nullptr) {
              x += ConvertPalette8PairsRowSse2(pairs.Get(), in + x, out + x, width - x);
            } else if (vectors) {
              x += ConvertPalette8RowSse2(colors, in + x, out + x, width - x);
            }
            for (; x < width; ++x) out[x] = colors[in[x]];
            RepeatLastColumn(out, width, evenWidth);
          });
    }
    default:
      break;
  }
  return 0;
}

}  // namespace zipgfx
