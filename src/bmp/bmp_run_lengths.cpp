#include "bmp/bmp_run_lengths.h"

#include <algorithm>

#include "bmp/bmp_rows.h"
#include "bmp/bmp_run_length_codes.h"

namespace zipgfx {
namespace {

// The decoder's state between codes: the next code's place in the stream, and the
// row and column of the next pixel. Each step reads one code and consumes at least
// two bytes, and no pixel is written twice (the column only grows within a row, the
// row only grows), so that a stream of n bytes takes at most n / 2 steps. The pixels
// the stream skips are cleared as the decoder moves past them, so that every pixel is
// written once, in order (clearing the whole bitmap first would cost a second pass
// over memory). The run loop may store pixels after the column, up to the row's end,
// that the next code replaces or the next move clears.
template <unsigned kBits>
class RunLengthDecoder {
 public:
  RunLengthDecoder(const RunLengthTables& tables, const ByteReader& stream, PixelSpan rows, std::size_t rowCount,
                   std::uint32_t width, std::uint32_t evenWidth, const RowKernels& kernels)
      : tables_(tables),
        stream_(stream),
        rows_(rows),
        rowCount_(rowCount),
        width_(width),
        evenWidth_(evenWidth),
        runs_(kBits == 8 ? kernels.expandRuns8 : kernels.expandRuns4),
        fill_(kernels.fillRun),
        literal_(kBits == 8 ? kernels.expandLiteral8 : kernels.expandLiteral4) {}

  void Decode() {
    while (row_ < rowCount_ && Step()) {
    }
    MoveTo(rowCount_, 0);  // what follows the picture's end is black
  }

 private:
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
    at_ += runs_(tables_, stream_.Data() + at_, stream_.Size() - at_, RowStart(), width_, &x_);
    const std::uint8_t* code = stream_.At(at_, kRleCodeBytes);
    if (code == nullptr) return false;  // the stream ends without its end of bitmap
    at_ += kRleCodeBytes;
    if (code[0] != kRleEscape) {
      // A run past the row's end is cut there.
      const std::size_t count = std::min<std::size_t>(code[0], RoomInRow());
      fill_(tables_.runs.pairs[code[1]], Next(), count);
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
        const std::uint8_t* move = stream_.At(at_, kRleDeltaBytes);
        if (move == nullptr) return false;
        at_ += kRleDeltaBytes;
        // Past the last row, the picture ends.
        MoveTo(row_ + move[1], std::min<std::size_t>(x_ + move[0], width_));
        return true;
      }
      default:
        return Literal(code[1]);
    }
  }

  bool Literal(std::size_t count) {
    const std::size_t bytes = RleLiteralBytes<kBits>(count);
    const std::size_t present = std::min(bytes, stream_.Size() - at_);
    // A literal cut short by the stream's end keeps the pixels it holds.
    const std::size_t shown = std::min({count, RleIndicesIn<kBits>(present), RoomInRow()});
    literal_(tables_, stream_.Data() + at_, stream_.Size() - at_, Next(), shown, RoomInRow());
    x_ += shown;
    if (present < bytes) return false;
    // The padding byte may be missing at the stream's end; the place stays inside it.
    at_ = std::min(at_ + RlePaddedLiteralBytes<kBits>(count), stream_.Size());
    return true;
  }

  const RunLengthTables& tables_;
  const ByteReader& stream_;
  PixelSpan rows_;
  std::size_t rowCount_;
  std::size_t width_;
  std::size_t evenWidth_;
  RunLoopKernel runs_;
  RunFillKernel fill_;
  LiteralKernel literal_;
  std::size_t at_ = 0;
  std::size_t row_ = 0;
  std::size_t x_ = 0;
};

}  // namespace

std::size_t DecodeRunLengths(const BmpHeader& header, const Palette565& palette, const ByteReader& source,
                             PixelSpan destination, const RowKernels& kernels) {
  const std::uint32_t width = header.width > 0 ? static_cast<std::uint32_t>(header.width) : 0;
  if (width == 0 || header.evenWidth < width) return 0;
  const std::size_t rows = std::min<std::size_t>(header.rowCount, destination.size / header.evenWidth);
  const std::size_t pixels = rows * header.evenWidth;
  const PixelSpan picture{destination.data, pixels};
  const unsigned bits = header.layout == BmpLayout::kRle8 ? 8 : 4;
  RunLengthTables tables;
  tables.colors = palette.colors;
  tables.runs = MakeRunColors(palette, bits);
  tables.nibbles = SplitColorBytes<16>(palette);
  tables.split = SplitColorBytes<256>(palette);
  if (bits == 8) {
    RunLengthDecoder<8>(tables, source, picture, rows, width, header.evenWidth, kernels).Decode();
  } else {
    RunLengthDecoder<4>(tables, source, picture, rows, width, header.evenWidth, kernels).Decode();
  }
  for (std::size_t row = 0; row < rows; ++row) {
    RepeatLastColumn(picture.data + row * header.evenWidth, width, header.evenWidth);
  }
  return pixels;
}

}  // namespace zipgfx
