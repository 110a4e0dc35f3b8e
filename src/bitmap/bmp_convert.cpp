#include "bitmap/bmp_convert.h"

#include <algorithm>
#include <cstring>

namespace zipgfx {
namespace {

int CountSetBits(std::uint32_t value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

int LowestSetBit(std::uint32_t value) {
  int index = 0;
  while ((value & 1) == 0) {
    value >>= 1;
    ++index;
  }
  return index;
}

// Rows that lie wholly inside both the source and the destination.
std::size_t RowsThatFit(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  if (header.sourceRowSize == 0 || header.evenWidth == 0) return 0;
  const std::size_t sourceRows = source.Size() / header.sourceRowSize;
  const std::size_t destinationRows = destination.size / header.evenWidth;
  return std::min<std::size_t>({header.rowCount, sourceRows, destinationRows});
}

std::uint16_t ReadPixel16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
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

}  // namespace

ChannelScale MakeChannelScale(std::uint32_t mask) {
  ChannelScale channel;
  channel.mask = mask;
  if (mask == 0) return channel;
  const int bits = CountSetBits(mask);
  channel.shift = static_cast<std::uint8_t>(LowestSetBit(mask));
  channel.widen = static_cast<std::uint8_t>(bits < 8 ? 8 - bits : 0);
  channel.narrow = static_cast<std::uint8_t>(bits > 8 ? bits - 8 : 0);
  return channel;
}

BitFieldScales MakeBitFieldScales(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
  return BitFieldScales{MakeChannelScale(redMask), MakeChannelScale(greenMask), MakeChannelScale(blueMask)};
}

std::size_t CopyPixelBlock(const ByteReader& source, std::size_t length, PixelSpan destination) {
  const std::size_t bytes = std::min({length, source.Size(), destination.size * sizeof(Pixel565)});
  if (bytes != 0) std::memcpy(destination.data, source.Data(), bytes);
  return bytes / sizeof(Pixel565);
}

std::size_t Convert555Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  // 16-bit rows are exactly evenWidth pixels long; nothing else would fit a row.
  if (header.sourceRowSize != header.evenWidth * 2) return 0;
  const std::uint32_t width = header.evenWidth;
  return ForEachRow(header, source, destination, [width](const std::uint8_t* in, Pixel565* out) {
    for (std::uint32_t x = 0; x < width; ++x) out[x] = Convert555Pixel(ReadPixel16(in + 2 * x));
  });
}

std::size_t ConvertBitFieldRows(const BmpHeader& header, const BitFieldScales& scales, const ByteReader& source,
                                PixelSpan destination) {
  if (header.sourceRowSize != header.evenWidth * 2) return 0;
  const std::uint32_t width = header.evenWidth;
  const BitFieldScales local = scales;  // kept in registers across the loop
  return ForEachRow(header, source, destination, [width, local](const std::uint8_t* in, Pixel565* out) {
    for (std::uint32_t x = 0; x < width; ++x) out[x] = ConvertBitFieldPixel(local, ReadPixel16(in + 2 * x));
  });
}

std::size_t PackRgb24Rows(const BmpHeader& header, const ByteReader& source, PixelSpan destination) {
  if (header.width <= 0 || header.sourceRowSize < std::uint64_t{3} * static_cast<std::uint32_t>(header.width) ||
      header.evenWidth < static_cast<std::uint32_t>(header.width)) {
    return 0;
  }
  const std::uint32_t width = static_cast<std::uint32_t>(header.width);
  const bool extraColumn = header.evenWidth > width;
  return ForEachRow(header, source, destination, [width, extraColumn](const std::uint8_t* in, Pixel565* out) {
    for (std::uint32_t x = 0; x < width; ++x, in += 3) out[x] = PackPixel565(in[2], in[1], in[0]);
    if (extraColumn) out[width] = out[width - 1];
  });
}

ByteReader PixelRowsOf(const BmpHeader& header, const ByteReader& entry) {
  if (header.pixelOffset > entry.Size()) return ByteReader();
  return ByteReader(entry.Data() + header.pixelOffset, entry.Size() - header.pixelOffset);
}

std::size_t ConvertBmpPixels(const BmpHeader& header, const ByteReader& entry, PixelSpan destination) {
  const ByteReader rows = PixelRowsOf(header, entry);
  switch (header.layout) {
    case BmpLayout::kCopy565:
      return CopyPixelBlock(rows, header.imageSize, destination);
    case BmpLayout::kShift555:
      return Convert555Rows(header, rows, destination);
    case BmpLayout::kBitFields16:
      return ConvertBitFieldRows(header, MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask), rows,
                                 destination);
    case BmpLayout::kPacked24:
      return PackRgb24Rows(header, rows, destination);
    case BmpLayout::kUnconverted:
      break;
  }
  return 0;
}

std::size_t FillRawBmpPixels(const BmpHeader& header, const ByteReader& entry, PixelSpan destination) {
  const ByteReader rows = PixelRowsOf(header, entry);
  switch (header.layout) {
    case BmpLayout::kCopy565:
    case BmpLayout::kShift555:
    case BmpLayout::kBitFields16:
      return CopyPixelBlock(rows, header.resultSize, destination);
    case BmpLayout::kPacked24:
      return PackRgb24Rows(header, rows, destination);
    case BmpLayout::kUnconverted:
      break;
  }
  return 0;
}

}  // namespace zipgfx
