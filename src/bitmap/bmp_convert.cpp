#include "bitmap/bmp_convert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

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

std::uint32_t ReadPixel32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The stored width, when each source row holds that many pixels of bitsPerPixel bits
// and the even width is no less; else 0, and nothing is converted.
std::uint32_t StoredWidth(const BmpHeader& header, std::uint32_t bitsPerPixel) {
  if (header.width <= 0 || header.evenWidth < static_cast<std::uint32_t>(header.width)) return 0;
  const std::uint32_t width = static_cast<std::uint32_t>(header.width);
  const std::uint64_t rowBytes = (std::uint64_t{width} * bitsPerPixel + 7) / 8;
  return header.sourceRowSize < rowBytes ? 0 : width;
}

// The extra column of an odd width repeats the row's last pixel, so that scaling the
// even width shows no dark seam.
void RepeatLastColumn(Pixel565* row, std::uint32_t width, std::uint32_t evenWidth) {
  if (evenWidth > width) row[width] = row[width - 1];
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
// lands on bit p + move, and the returned keep is the mask's bits (of the value's
// valueBits) that land inside the field. A bit that the scalar widening pushes past
// 32 bits would land at 32 or above, so it is not kept either.
std::uint32_t BitsLandingInField(const ChannelScale& channel, int fieldLowBit, int fieldBits, int valueBits,
                                 int* move) {
  *move = fieldLowBit - (8 - fieldBits) + channel.widen - channel.shift - channel.narrow;
  std::uint32_t keep = 0;
  for (int bit = 0; bit < valueBits; ++bit) {
    const int landing = bit + *move;
    if ((channel.mask >> bit & 1) != 0 && landing >= fieldLowBit && landing < fieldLowBit + fieldBits) {
      keep |= 1u << bit;
    }
  }
  return keep;
}

LaneChannel MakeLaneChannel(const ChannelScale& channel, int fieldLowBit, int fieldBits) {
  int move = 0;
  LaneChannel lane;
  lane.keep = static_cast<std::uint16_t>(BitsLandingInField(channel, fieldLowBit, fieldBits, 16, &move));
  // A non-empty keep has bits of 0..15 landing on bits of 0..15: |move| <= 15.
  if (lane.keep == 0) return lane;
  lane.up = move >= 0;
  lane.factor = static_cast<std::uint16_t>(lane.up ? 1u << move : 1u << (16 + move));
  return lane;
}

// The field in the lane's high 16 bits: a non-empty keep has bits of 0..31 landing on
// 16..31, so the move lies within -15..31.
WideLaneChannel MakeWideLaneChannel(const ChannelScale& channel, int fieldLowBit, int fieldBits) {
  int move = 0;
  WideLaneChannel lane;
  lane.keep = BitsLandingInField(channel, fieldLowBit + 16, fieldBits, 32, &move);
  if (lane.keep == 0) return lane;
  lane.left = static_cast<std::uint32_t>(move > 0 ? move : 0);
  lane.right = static_cast<std::uint32_t>(move < 0 ? -move : 0);
  return lane;
}

}  // namespace

BitFieldLanes MakeBitFieldLanes(const BitFieldScales& scales) {
  return BitFieldLanes{MakeLaneChannel(scales.red, 11, 5), MakeLaneChannel(scales.green, 5, 6),
                       MakeLaneChannel(scales.blue, 0, 5)};
}

WideBitFieldLanes MakeWideBitFieldLanes(const BitFieldScales& scales) {
  return WideBitFieldLanes{MakeWideLaneChannel(scales.red, 11, 5), MakeWideLaneChannel(scales.green, 5, 6),
                           MakeWideLaneChannel(scales.blue, 0, 5)};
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
  return ForEachRow(header, source, destination,
                    [width, evenWidth, vectorRow](const std::uint8_t* in, Pixel565* out) {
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
                      for (; x < width; ++x) out[x] = ConvertBitFieldPixel(local, ReadPixel32(in + 4 * x));
                      RepeatLastColumn(out, width, evenWidth);
                    });
}

Palette565 MakePalette565(const BmpHeader& header, const ByteReader& entry) {
  Palette565 palette;
  const std::uint32_t count = std::min<std::uint32_t>(header.colorCount, 256);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Blue, green, red, then (except after an OS/2 1.x header) a reserved byte.
    const std::uint8_t* color = entry.At(header.colorOffset + std::size_t{i} * header.colorSize, 3);
    if (color == nullptr) break;
    palette.colors[i] = PackPixel565(color[2], color[1], color[0]);
  }
  return palette;
}

namespace {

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

NibblePalette MakeNibblePalette(const Palette565& palette) {
  NibblePalette nibbles;
  for (int i = 0; i < 16; ++i) {
    nibbles.low[i] = static_cast<std::uint8_t>(palette.colors[i] & 0xFF);
    nibbles.high[i] = static_cast<std::uint8_t>(palette.colors[i] >> 8);
  }
  return nibbles;
}

}  // namespace

ColorPairs::ColorPairs(const Palette565& palette) : pairs_(new (std::nothrow) std::uint32_t[kPairs]) {
  if (!pairs_) return;
  for (std::uint32_t right = 0; right < 256; ++right) {
    const std::uint32_t high = std::uint32_t{palette.colors[right]} << 16;
    std::uint32_t* row = &pairs_[right << 8];
    for (std::uint32_t left = 0; left < 256; ++left) row[left] = palette.colors[left] | high;
  }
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
      const ColorPairs pairs = vectors && std::uint64_t{width} * header.rowCount >= ColorPairs::kWorthwhilePixels
                                   ? ColorPairs(palette)
                                   : ColorPairs();
      return ForEachRow(header, source, destination,
                        [colors, &pairs, width, evenWidth, vectors](const std::uint8_t* in, Pixel565* out) {
                          std::size_t x = 0;
                          if (pairs.Get() != nullptr) {
                            x = ConvertPalette8PairsRowSse2(pairs.Get(), in, out, width);
                          } else if (vectors) {
                            x = ConvertPalette8RowSse2(colors, in, out, width);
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

namespace {

// The escape codes of run-length streams: a first byte of 0, then what it means.
// A second byte of 3 or more begins a literal of that many pixels, padded to 16 bits.
constexpr std::uint8_t kRleEscape = 0;
constexpr std::uint8_t kRleEndOfLine = 0;
constexpr std::uint8_t kRleEndOfBitmap = 1;
constexpr std::uint8_t kRleDelta = 2;

// The pixels of RLE8 or RLE4 codes. A run of RLE4 alternates the two indices of its
// byte, left one first; a literal holds two indices a byte.
template <unsigned kBits>
struct RunLengthPixels {
  static void Run(const Palette565& palette, std::uint8_t value, Pixel565* out, std::size_t count) {
    const Pixel565 pair[2] = {palette.colors[kBits == 8 ? value : value >> 4],
                              palette.colors[kBits == 8 ? value : value & 0x0F]};
    for (std::size_t i = 0; i < count; ++i) out[i] = pair[i & 1];
  }
  // The bytes a literal of count pixels takes, before its padding.
  static std::size_t LiteralBytes(std::size_t count) { return kBits == 8 ? count : (count + 1) / 2; }
  // The pixels that bytes of a literal hold.
  static std::size_t PixelsIn(std::size_t bytes) { return kBits == 8 ? bytes : 2 * bytes; }
  static void Literal(const Palette565& palette, const std::uint8_t* in, Pixel565* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = palette.colors[kBits == 8 ? in[i] : (i & 1) != 0 ? in[i / 2] & 0x0F : in[i / 2] >> 4];
    }
  }
};

using ShortRunsRow = std::size_t (*)(const Pixel565*, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                                     std::size_t*);

// The decoder's state between codes: the next code's place in the stream, and the
// row and column of the next pixel. Each step reads one code and consumes at least
// two bytes, and no pixel is written twice (the column only grows within a row, the
// row only grows), so that a stream of n bytes takes at most n / 2 steps. The pixels
// the stream skips are cleared as the decoder moves past them, so that every pixel is
// written once, in order (clearing the whole bitmap first would cost a second pass
// over memory). Short RLE8 runs may go through the vector loop, which leaves up to 7
// pixels after the column that the next code replaces or the next move clears.
template <unsigned kBits>
class RunLengthDecoder {
 public:
  RunLengthDecoder(const Palette565& palette, const ByteReader& stream, PixelSpan rows, std::size_t rowCount,
                   std::uint32_t width, std::uint32_t evenWidth, ShortRunsRow shortRuns)
      : palette_(palette),
        stream_(stream),
        rows_(rows),
        rowCount_(rowCount),
        width_(width),
        evenWidth_(evenWidth),
        shortRuns_(shortRuns) {}

  void Decode() {
    while (row_ < rowCount_ && Step()) {
    }
    MoveTo(rowCount_, 0);  // what follows the picture's end is black
  }

 private:
  using Pixels = RunLengthPixels<kBits>;

  Pixel565* RowStart() const { return rows_.data + row_ * evenWidth_; }
  Pixel565* Next() const { return RowStart() + x_; }
  std::size_t RoomInRow() const { return width_ - x_; }

  // Clears the pixels from the next one up to (row, x), not included, and goes there.
  // A row past the last one clears the rest of the picture.
  void MoveTo(std::size_t row, std::size_t x) {
    for (; row_ < std::min(row, rowCount_); ++row_, x_ = 0) std::fill(Next(), RowStart() + width_, Pixel565{0});
    if (row_ >= rowCount_) return;
    std::fill(Next(), RowStart() + x, Pixel565{0});
    x_ = x;
  }

  // Reads and carries out one code; false when the picture ends here. The place in
  // the stream never passes its end.
  bool Step() {
    if (shortRuns_ != nullptr) {
      at_ += shortRuns_(palette_.colors, stream_.Data() + at_, stream_.Size() - at_, RowStart(), width_, &x_);
    }
    const std::uint8_t* code = stream_.At(at_, 2);
    if (code == nullptr) return false;  // the stream ends without its end of bitmap
    at_ += 2;
    if (code[0] != kRleEscape) {
      // A run past the row's end is cut there.
      const std::size_t count = std::min<std::size_t>(code[0], RoomInRow());
      Pixels::Run(palette_, code[1], Next(), count);
      x_ += count;
      return true;
    }
    switch (code[1]) {
      case kRleEndOfLine:
        MoveTo(row_ + 1, 0);
        return true;
      case kRleEndOfBitmap:
        return false;
      case kRleDelta: {
        const std::uint8_t* move = stream_.At(at_, 2);
        if (move == nullptr) return false;
        at_ += 2;
        // Past the last row, the picture ends.
        MoveTo(row_ + move[1], std::min<std::size_t>(x_ + move[0], width_));
        return true;
      }
      default:
        return Literal(code[1]);
    }
  }

  bool Literal(std::size_t count) {
    const std::size_t bytes = Pixels::LiteralBytes(count);
    const std::size_t present = std::min(bytes, stream_.Size() - at_);
    // A literal cut short by the stream's end keeps the pixels it holds.
    const std::size_t shown = std::min({count, Pixels::PixelsIn(present), RoomInRow()});
    Pixels::Literal(palette_, stream_.Data() + at_, Next(), shown);
    x_ += shown;
    if (present < bytes) return false;
    // The padding byte may be missing at the stream's end; the place stays inside it.
    at_ = std::min(at_ + bytes + (bytes & 1), stream_.Size());
    return true;
  }

  const Palette565& palette_;
  const ByteReader& stream_;
  PixelSpan rows_;
  std::size_t rowCount_;
  std::size_t width_;
  std::size_t evenWidth_;
  ShortRunsRow shortRuns_;
  std::size_t at_ = 0;
  std::size_t row_ = 0;
  std::size_t x_ = 0;
};

}  // namespace

std::size_t DecodeRunLengths(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                             PixelSpan destination) {
  return DecodeRunLengths(header, palette, source, destination, RowCodeOfProcessor());
}

std::size_t DecodeRunLengths(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                             PixelSpan destination, RowCode code) {
  const std::uint32_t width = header.width > 0 ? static_cast<std::uint32_t>(header.width) : 0;
  if (width == 0 || header.evenWidth < width) return 0;
  const std::size_t rows = std::min<std::size_t>(header.rowCount, destination.size / header.evenWidth);
  const std::size_t pixels = rows * header.evenWidth;
  const PixelSpan picture{destination.data, pixels};
  code = std::min(code, RowCodeOfProcessor());
  if (header.layout == BmpLayout::kRle8) {
    const ShortRunsRow shortRuns = code >= RowCode::kAvx2   ? ExpandShortRle8RunsAvx2
                                   : code >= RowCode::kSse2 ? ExpandShortRle8RunsSse2
                                                            : nullptr;
    RunLengthDecoder<8>(palette, source, picture, rows, width, header.evenWidth, shortRuns).Decode();
  } else {
    RunLengthDecoder<4>(palette, source, picture, rows, width, header.evenWidth, nullptr).Decode();
  }
  for (std::size_t row = 0; row < rows; ++row) {
    RepeatLastColumn(picture.data + row * header.evenWidth, width, header.evenWidth);
  }
  return pixels;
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
    case BmpLayout::kRgb32:
      return PackRgb32Rows(header, rows, destination);
    case BmpLayout::kBitFields32:
      return ConvertWideBitFieldRows(header, MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask),
                                     rows, destination);
    case BmpLayout::kPalette1:
    case BmpLayout::kPalette2:
    case BmpLayout::kPalette4:
    case BmpLayout::kPalette8:
      return ConvertPaletteRows(header, MakePalette565(header, entry), rows, destination);
    case BmpLayout::kRle8:
    case BmpLayout::kRle4:
      return DecodeRunLengths(header, MakePalette565(header, entry), rows, destination);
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
    default:  // the raw path hands over no other layout
      break;
  }
  return 0;
}

}  // namespace zipgfx
