#include "bitmap/bmp_header.h"

namespace zipgfx {
namespace {

bool IsSixteenBit(BmpLayout layout) {
  return layout == BmpLayout::kCopy565 || layout == BmpLayout::kShift555 || layout == BmpLayout::kBitFields16;
}

bool ReadsRows(BmpLayout layout) { return IsSixteenBit(layout) || layout == BmpLayout::kPacked24; }

BmpLayout ChooseLayout(const BmpHeader& header) {
  if (header.bitCount == 24) return header.compression == kBiRgb ? BmpLayout::kPacked24 : BmpLayout::kUnconverted;
  if (header.bitCount != 16) return BmpLayout::kUnconverted;
  if (header.redMask == kRedMask565 && header.greenMask == kGreenMask565 && header.blueMask == kBlueMask565) {
    return BmpLayout::kCopy565;
  }
  if (header.redMask == kRedMask555 && header.greenMask == kGreenMask555 && header.blueMask == kBlueMask555) {
    return BmpLayout::kShift555;
  }
  return BmpLayout::kBitFields16;
}

// Even width, row count and the byte counts that follow from them, all in 32 bits.
BmpCheck DeriveSizes(BmpHeader* header) {
  // A width of 0 or below has no rows to show, and |INT32_MIN| has no 32-bit negation
  // for the bitmap's height.
  if (header->width <= 0 || header->height == 0 || header->height == INT32_MIN) return BmpCheck::kBadDimensions;
  const std::uint64_t width = static_cast<std::uint32_t>(header->width);
  const std::uint64_t evenWidth = width + (width & 1);
  const std::uint64_t rowCount =
      header->height < 0 ? 0 - static_cast<std::int64_t>(header->height) : static_cast<std::uint64_t>(header->height);
  const std::uint64_t resultSize = evenWidth * rowCount * 2;  // below 2^64: both factors are below 2^32
  const std::uint64_t sourceRowSize = (width * header->bitCount + 31) / 32 * 4;
  if (evenWidth * rowCount > UINT32_MAX || resultSize > UINT32_MAX || sourceRowSize > UINT32_MAX) {
    return BmpCheck::kBadDimensions;
  }
  header->evenWidth = static_cast<std::uint32_t>(evenWidth);
  header->rowCount = static_cast<std::uint32_t>(rowCount);
  header->resultRowSize = static_cast<std::uint32_t>(evenWidth * 2);
  header->resultSize = static_cast<std::uint32_t>(resultSize);
  header->sourceRowSize = static_cast<std::uint32_t>(sourceRowSize);
  header->imageSize = header->sizeImage != 0 ? header->sizeImage : header->resultSize;
  return BmpCheck::kOk;
}

}  // namespace

const char* DescribeBmpCheck(BmpCheck check) {
  switch (check) {
    case BmpCheck::kOk: return "ok";
    case BmpCheck::kTooShort: return "shorter than its headers";
    case BmpCheck::kNoSignature: return "no BM signature";
    case BmpCheck::kBadDimensions: return "bad dimensions";
    case BmpCheck::kBadCompression: return "16-bit rows of unknown compression";
    case BmpCheck::kBadPixelOffset: return "pixel offset outside the entry";
    case BmpCheck::kRowsMissing: return "fewer stored rows than the height";
    case BmpCheck::kSizeImageTooLarge: return "biSizeImage too large";
    case BmpCheck::kNegativeHeight: return "negative height on the raw path";
    case BmpCheck::kNotHandedOver: return "rows the raw path cannot hand over";
  }
  return "unknown";
}

bool HasBmpSignature(const ByteReader& entry) {
  const std::uint8_t* type = entry.At(kBmpType, 2);
  return type != nullptr && type[0] == 'B' && type[1] == 'M';
}

BmpCheck ParseBmpHeader(const ByteReader& entry, BmpHeader* header) {
  *header = BmpHeader();
  if (!HasBmpSignature(entry)) return BmpCheck::kNoSignature;
  if (!entry.Contains(0, kBmpRowsOffset)) return BmpCheck::kTooShort;

  std::uint32_t offBits = 0, infoSize = 0;
  entry.ReadU32(kBmpOffBits, &offBits);
  entry.ReadU32(kBmpInfoSize, &infoSize);
  entry.ReadS32(kBmpWidth, &header->width);
  entry.ReadS32(kBmpHeight, &header->height);
  entry.ReadU16(kBmpBitCount, &header->bitCount);
  entry.ReadU32(kBmpCompression, &header->compression);
  entry.ReadU32(kBmpSizeImage, &header->sizeImage);

  const bool bitFields = header->compression == kBiBitFields;
  const std::uint32_t headersEnd = bitFields ? kBmpMaskedRowsOffset : kBmpRowsOffset;
  if (!entry.Contains(0, headersEnd)) return BmpCheck::kTooShort;

  const BmpCheck sizes = DeriveSizes(header);
  if (sizes != BmpCheck::kOk) return sizes;

  if (header->bitCount == 16) {
    if (bitFields) {
      entry.ReadU32(kBmpRedMask, &header->redMask);
      entry.ReadU32(kBmpGreenMask, &header->greenMask);
      entry.ReadU32(kBmpBlueMask, &header->blueMask);
    } else if (header->compression == kBiRgb) {
      header->redMask = kRedMask555;
      header->greenMask = kGreenMask555;
      header->blueMask = kBlueMask555;
    } else {
      return BmpCheck::kBadCompression;
    }
  }
  header->layout = ChooseLayout(*header);

  // The 108- and 124-byte headers of current tools end after the masks and may be
  // followed by a colour table or a gap, so their rows are found through bfOffBits,
  // which must lie after the info header and inside the entry.
  header->pixelOffset = headersEnd;
  if (infoSize > kBmpInfoHeaderSize) {
    std::uint32_t infoEnd = 0;
    if (!CheckedAdd(kBmpFileHeaderSize, infoSize, &infoEnd) || offBits < infoEnd || offBits < headersEnd ||
        offBits > entry.Size()) {
      return BmpCheck::kBadPixelOffset;
    }
    header->pixelOffset = offBits;
  }
  const std::size_t pixelBytes = entry.Size() - header->pixelOffset;
  header->pixelBytes = pixelBytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(pixelBytes);
  return BmpCheck::kOk;
}

BmpCheck CheckBmpForPath(const BmpHeader& header, BmpPath path) {
  if (path == BmpPath::kRaw) {
    if (!ReadsRows(header.layout)) return BmpCheck::kNotHandedOver;
    // A top-down bitmap of the stored rows: a negative height would turn it upside
    // down, which the rows as handed over cannot express.
    if (header.height < 0) return BmpCheck::kNegativeHeight;
  }
  if (ReadsRows(header.layout) &&
      std::uint64_t{header.rowCount} * header.sourceRowSize > header.pixelBytes) {
    return BmpCheck::kRowsMissing;
  }
  if (path == BmpPath::kConverted && header.sizeImage != 0) {
    if (header.sizeImage > header.pixelBytes) return BmpCheck::kSizeImageTooLarge;
    // 16-bit rows and the bitmap's rows have the same size, so a larger biSizeImage
    // would copy past the bitmap's memory.
    if (IsSixteenBit(header.layout) && header.sizeImage > header.resultSize) return BmpCheck::kSizeImageTooLarge;
  }
  return BmpCheck::kOk;
}

BmpCheck ReadBmpHeader(const ByteReader& entry, BmpPath path, BmpHeader* header) {
  const BmpCheck parsed = ParseBmpHeader(entry, header);
  return parsed != BmpCheck::kOk ? parsed : CheckBmpForPath(*header, path);
}

}  // namespace zipgfx
