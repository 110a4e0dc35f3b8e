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

namespace {

// A scalar channel's byte bit k is bit k + shift + narrow - widen of the masked
// value (no bit is lost below shift: the mask has none there), and the 5-6-5 field
// of fieldBits bits at fieldLowBit takes the byte's top fieldBits bits. So value bit p
// lands on 5-6-5 bit p + move, and keep is the mask's bits that land inside the field.
LaneChannel MakeLaneChannel(const ChannelScale& channel, int fieldLowBit, int fieldBits) {
  const int move = fieldLowBit - (8 - fieldBits) + channel.widen - channel.shift - channel.narrow;
  LaneChannel lane;
  for (int bit = 0; bit < 16; ++bit) {
    const int landing = bit + move;
    if ((channel.mask >> bit & 1) != 0 && landing >= fieldLowBit && landing < fieldLowBit + fieldBits) {
      lane.keep = static_cast<std::uint16_t>(lane.keep | 1u << bit);
    }
  }
  // A non-empty keep has bits of 0..15 landing on bits of 0..15: |move| <= 15.
  if (lane.keep == 0) return lane;
  lane.up = move >= 0;
  lane.factor = static_cast<std::uint16_t>(lane.up ? 1u << move : 1u << (16 + move));
  return lane;
}

}  // namespace

BitFieldLanes MakeBitFieldLanes(const BitFieldScales& scales) {
  return BitFieldLanes{MakeLaneChannel(scales.red, 11, 5), MakeLaneChannel(scales.green, 5, 6),
                       MakeLaneChannel(scales.blue, 0, 5)};
}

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
    for (; x < width; ++x) out[x] = Convert555Pixel(ReadPixel16(in + 2 * x));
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
                      for (; x < width; ++x) out[x] = ConvertBitFieldPixel(local, ReadPixel16(in + 2 * x));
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
