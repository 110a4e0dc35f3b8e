#include "bmp/bmp_header.h"

#include <algorithm>

namespace zipgfx {
namespace {

using InfoKind = BmpInfoKind;

InfoKind KindOf(std::uint32_t infoSize) {
  if (infoSize == kBmpCoreHeaderSize) return InfoKind::kCore;
  if (infoSize >= kBmpShortHeaderMinSize && infoSize < kBmpInfoHeaderSize) return InfoKind::kShort;
  return infoSize > kBmpInfoHeaderSize ? InfoKind::kLong : InfoKind::kStandard;
}

// Where the info header's fields end, as they are read: after the 12 bytes of an OS/2
// 1.x header, after the size of a shorter OS/2 2.x header, and after the 40 bytes of
// BITMAPINFOHEADER for every other size (a longer header's own fields are not read).
std::uint32_t InfoHeaderEnd(InfoKind kind, std::uint32_t infoSize) {
  if (kind == InfoKind::kCore) return kBmpFileHeaderSize + kBmpCoreHeaderSize;
  return kBmpFileHeaderSize + (kind == InfoKind::kShort ? infoSize : kBmpInfoHeaderSize);
}

// The fields of an info header that may stop short: one it does not reach reads as 0.
class InfoFields {
 public:
  InfoFields(const ByteReader& entry, std::size_t end) : entry_(entry), end_(end) {}
  std::uint32_t U32(std::size_t offset) const {
    std::uint32_t value = 0;
    if (offset + 4 <= end_) entry_.ReadU32(offset, &value);
    return value;
  }
  std::uint16_t U16(std::size_t offset) const {
    std::uint16_t value = 0;
    if (offset + 2 <= end_) entry_.ReadU16(offset, &value);
    return value;
  }

 private:
  const ByteReader& entry_;
  std::size_t end_;
};

// The masks of a bit-field layout (BI_RGB rows have fixed ones), then the faster
// layout they may allow.
void ChooseMasks(const ByteReader& entry, std::size_t masksAt, BmpHeader* header) {
  if (IsMasked(header->compression)) {
    entry.ReadU32(masksAt, &header->redMask);
    entry.ReadU32(masksAt + kBmpMaskSize, &header->greenMask);
    entry.ReadU32(masksAt + 2 * kBmpMaskSize, &header->blueMask);
  } else if (header->layout == BmpLayout::kBitFields16) {
    header->redMask = kRedMask555;
    header->greenMask = kGreenMask555;
    header->blueMask = kBlueMask555;
  } else {
    header->redMask = kRedMask888;
    header->greenMask = kGreenMask888;
    header->blueMask = kBlueMask888;
  }
  header->layout = LayoutOfExactMasks(header->layout, header->redMask, header->greenMask, header->blueMask);
}

// Even width, row count and the byte counts that follow from them, all in 32 bits.
BmpCheck DeriveSizes(BmpHeader* header) {
  // A width of 0 or below has no rows to show, and |INT32_MIN| has no 32-bit negation
  // for the bitmap's height.
  if (header->width <= 0) return BmpCheck::kBadWidth;
  if (header->height == 0 || header->height == INT32_MIN) return BmpCheck::kBadHeight;
  const std::uint64_t width = static_cast<std::uint32_t>(header->width);
  const std::uint64_t evenWidth = width + (width & 1);
  const std::uint64_t rowCount =
      header->height < 0 ? 0 - static_cast<std::int64_t>(header->height) : static_cast<std::uint64_t>(header->height);
  const std::uint64_t resultSize = evenWidth * rowCount * 2;  // below 2^64: both factors are below 2^32
  const std::uint64_t sourceRowSize = (width * header->bitCount + 31) / 32 * 4;
  if (evenWidth * rowCount > UINT32_MAX || resultSize > UINT32_MAX || sourceRowSize > UINT32_MAX) {
    return BmpCheck::kSizeBeyond32Bits;
  }
  header->evenWidth = static_cast<std::uint32_t>(evenWidth);
  header->rowCount = static_cast<std::uint32_t>(rowCount);
  header->resultRowSize = static_cast<std::uint32_t>(evenWidth * 2);
  header->resultSize = static_cast<std::uint32_t>(resultSize);
  header->sourceRowSize = static_cast<std::uint32_t>(sourceRowSize);
  header->imageSize = header->sizeImage != 0 ? header->sizeImage : header->resultSize;
  return BmpCheck::kOk;
}

// The colour entries a palette or run-length layout declares: biClrUsed, where 0 (and
// anything above what the bit count can index) means all 2^bitCount.
std::uint32_t DeclaredColors(const BmpHeader& header, std::uint32_t clrUsed) {
  if (!UsesColorTable(header.layout)) return 0;
  const std::uint32_t indexable = 1u << header.bitCount;  // bit counts of 1 to 8 here
  return clrUsed == 0 || clrUsed > indexable ? indexable : clrUsed;
}

// The layout from the table, with its masks; the refusals of a known bit count's
// unknown compression and of top-down run lengths.
BmpCheck ChooseLayout(const ByteReader& entry, std::size_t masksAt, BmpHeader* header) {
  const LayoutRow* row = FindLayout(header->bitCount, header->compression);
  if (row == nullptr) {
    // 16-bit rows were always converted, so an unknown compression of them is a
    // fault of the header; other combinations are simply not converted.
    if (header->bitCount == 16) return BmpCheck::kBadCompression;
  } else {
    header->layout = row->layout;
  }
  if (header->layout == BmpLayout::kBitFields16 || header->layout == BmpLayout::kBitFields32) {
    ChooseMasks(entry, masksAt, header);
  }
  // Run-length rows are stored bottom-up only: a delta moves upwards in the picture.
  if (IsRunLength(header->layout) && header->height < 0) return BmpCheck::kTopDownRunLengths;
  return BmpCheck::kOk;
}

// Where the rows begin. The colour table follows the headers and masks (at
// colorOffset), and the rows begin at bfOffBits when it lies after those, inside the
// entry: the table then holds the entries before it, however many the header
// declares. An info header of up to 40 bytes also has a default place, right after
// the declared table (for 16- and 24-bit rows that is offset 54, or 66 after the
// masks, where they were always read), taken when bfOffBits is outside or only the
// default has room for the rows. A longer header has no default.
BmpCheck PlaceRows(const ByteReader& entry, InfoKind kind, std::uint32_t offBits, std::uint32_t declared,
                   BmpHeader* header) {
  const std::uint32_t headersEnd = header->colorOffset;
  const std::uint64_t rowBytes = std::uint64_t{header->rowCount} * header->sourceRowSize;
  auto rowsFitAfter = [&](std::uint32_t offset) {
    return offset <= entry.Size() && (!StoresRows(header->layout) || rowBytes <= entry.Size() - offset);
  };
  const bool offBitsInside = offBits >= headersEnd && offBits <= entry.Size();
  if (kind == InfoKind::kLong) {
    if (!offBitsInside) return BmpCheck::kBadPixelOffset;
    header->pixelOffset = offBits;
    return BmpCheck::kOk;
  }
  const std::uint32_t afterTable = headersEnd + declared * header->colorSize;  // below 2 KiB
  if (offBitsInside && (rowsFitAfter(offBits) || !rowsFitAfter(afterTable))) {
    header->pixelOffset = offBits;
  } else if (afterTable <= entry.Size()) {
    header->pixelOffset = afterTable;
  } else {
    // Only a declared table ends past the headers, which lie in the entry.
    return BmpCheck::kColorTablePastEnd;
  }
  return BmpCheck::kOk;
}

}  // namespace

bool HasBmpSignature(const ByteReader& entry) {
  const std::uint8_t* type = entry.At(kBmpType, 2);
  return type != nullptr && type[0] == 'B' && type[1] == 'M';
}

bool ReadBmpDimensions(const ByteReader& entry, std::int32_t* width, std::int32_t* height) {
  std::uint32_t infoSize = 0;
  if (!HasBmpSignature(entry) || !entry.ReadU32(kBmpInfoSize, &infoSize)) return false;
  const InfoKind kind = KindOf(infoSize);
  if (!entry.Contains(0, InfoHeaderEnd(kind, infoSize))) return false;
  if (kind == InfoKind::kCore) {
    std::uint16_t coreWidth = 0, coreHeight = 0;
    entry.ReadU16(kBmpCoreWidth, &coreWidth);
    entry.ReadU16(kBmpCoreHeight, &coreHeight);
    *width = coreWidth;
    *height = coreHeight;
    return true;
  }
  entry.ReadS32(kBmpWidth, width);
  entry.ReadS32(kBmpHeight, height);
  return true;
}

BmpCheck ParseBmpHeader(const ByteReader& entry, BmpHeader* header) {
  *header = BmpHeader();
  if (!HasBmpSignature(entry)) return BmpCheck::kNoSignature;
  std::uint32_t infoSize = 0;
  if (!entry.ReadU32(kBmpInfoSize, &infoSize)) return BmpCheck::kTooShort;
  const InfoKind kind = KindOf(infoSize);
  header->infoSize = infoSize;
  header->infoKind = kind;
  if (!ReadBmpDimensions(entry, &header->width, &header->height)) return BmpCheck::kTooShort;

  const std::uint32_t infoEnd = InfoHeaderEnd(kind, infoSize);
  std::uint32_t offBits = 0, clrUsed = 0;
  entry.ReadU32(kBmpOffBits, &offBits);
  if (kind == InfoKind::kCore) {
    entry.ReadU16(kBmpCoreBitCount, &header->bitCount);
  } else {
    const InfoFields fields(entry, infoEnd);
    header->bitCount = fields.U16(kBmpBitCount);
    header->compression = fields.U32(kBmpCompression);
    header->sizeImage = fields.U32(kBmpSizeImage);
    clrUsed = fields.U32(kBmpClrUsed);
  }

  // The masks of bit fields follow an info header of up to 40 bytes and lie inside a
  // longer one (from offset 54, where they follow the 40-byte header's fields).
  const std::size_t masksAt = kind == InfoKind::kShort ? infoEnd : kBmpRedMask;
  const std::uint32_t maskCount = header->compression == kBiAlphaBitFields && kind != InfoKind::kLong ? 4 : 3;
  std::uint32_t headersEnd = infoEnd;
  if (IsMasked(header->compression)) headersEnd = static_cast<std::uint32_t>(masksAt + maskCount * kBmpMaskSize);
  // The info header itself is present (ReadBmpDimensions): what is missing are masks.
  if (!entry.Contains(0, headersEnd)) return BmpCheck::kMasksMissing;

  const BmpCheck sizes = DeriveSizes(header);
  if (sizes != BmpCheck::kOk) return sizes;
  const BmpCheck layout = ChooseLayout(entry, masksAt, header);
  if (layout != BmpCheck::kOk) return layout;

  if (kind == InfoKind::kLong) {
    std::uint32_t longEnd = 0;
    if (!CheckedAdd(kBmpFileHeaderSize, infoSize, &longEnd) || longEnd > entry.Size()) {
      return BmpCheck::kInfoHeaderPastEnd;
    }
    headersEnd = std::max(headersEnd, longEnd);
  }
  header->colorOffset = headersEnd;
  header->colorSize = kind == InfoKind::kCore ? kBmpCoreColorSize : kBmpColorSize;
  const std::uint32_t declared = DeclaredColors(*header, clrUsed);
  header->declaredColors = declared;
  const BmpCheck rows = PlaceRows(entry, kind, offBits, declared, header);
  if (rows != BmpCheck::kOk) return rows;
  header->colorCount = std::min(declared, (header->pixelOffset - header->colorOffset) / header->colorSize);
  const std::size_t pixelBytes = entry.Size() - header->pixelOffset;
  header->pixelBytes = pixelBytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(pixelBytes);
  return BmpCheck::kOk;
}

BmpCheck CheckBmpForPath(const BmpHeader& header, BmpPath path) {
  if (path == BmpPath::kRaw) {
    if (!IsHandedOverRaw(header.layout)) return BmpCheck::kNotHandedOver;
    // A top-down bitmap of the stored rows: a negative height would turn it upside
    // down, which the rows as handed over cannot express.
    if (header.height < 0) return BmpCheck::kNegativeHeight;
  } else if (header.layout == BmpLayout::kUnconverted) {
    // 64-bit rows, JPEG or PNG data and combinations no writer makes: an unwritten
    // bitmap would be a wrong picture reported as a good one.
    return BmpCheck::kNotConverted;
  }
  if (StoresRows(header.layout) && std::uint64_t{header.rowCount} * header.sourceRowSize > header.pixelBytes) {
    return BmpCheck::kRowsMissing;
  }
  // A run-length stream ends with its own code, so its biSizeImage is not needed.
  if (path == BmpPath::kConverted && header.sizeImage != 0 && !IsRunLength(header.layout)) {
    if (header.sizeImage > header.pixelBytes) return BmpCheck::kSizeImagePastData;
    // 16-bit rows and the bitmap's rows have the same size, so a larger biSizeImage
    // would copy past the bitmap's memory.
    if (IsSixteenBit(header.layout) && header.sizeImage > header.resultSize) return BmpCheck::kSizeImagePastBitmap;
  }
  return BmpCheck::kOk;
}

BmpCheck ReadBmpHeader(const ByteReader& entry, BmpPath path, BmpHeader* header) {
  const BmpCheck parsed = ParseBmpHeader(entry, header);
  return parsed != BmpCheck::kOk ? parsed : CheckBmpForPath(*header, path);
}

}  // namespace zipgfx
