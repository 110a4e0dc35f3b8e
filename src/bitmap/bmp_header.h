// The header of a BMP entry as this library reads it: the fields it uses, checked
// against the entry's own length, and the sizes and offsets derived from them. The
// entry comes from an archive the host did not make, so every length it declares is
// measured against the bytes actually present before anything is read or written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/byte_reader.h"
#include "gdi/pixel565.h"

namespace zipgfx {

// Field offsets: the 14-byte file header, then the info header read as the 40-byte
// BITMAPINFOHEADER, then (for BI_BITFIELDS) the three channel masks.
constexpr std::size_t kBmpType = 0;
constexpr std::size_t kBmpOffBits = 10;
constexpr std::size_t kBmpInfoSize = 14;
constexpr std::size_t kBmpWidth = 18;
constexpr std::size_t kBmpHeight = 22;
constexpr std::size_t kBmpBitCount = 28;
constexpr std::size_t kBmpCompression = 30;
constexpr std::size_t kBmpSizeImage = 34;
constexpr std::size_t kBmpRedMask = 54;
constexpr std::size_t kBmpGreenMask = 58;
constexpr std::size_t kBmpBlueMask = 62;

constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;
// Where the pixel rows begin for a 40-byte info header: after the headers, and for
// BI_BITFIELDS after the three masks as well.
constexpr std::uint32_t kBmpRowsOffset = 54;
constexpr std::uint32_t kBmpMaskedRowsOffset = 66;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;

constexpr std::uint32_t kRedMask555 = 0x7C00;
constexpr std::uint32_t kGreenMask555 = 0x03E0;
constexpr std::uint32_t kBlueMask555 = 0x001F;

// How the stored rows become 5-6-5 pixels; chosen once per image.
enum class BmpLayout : std::uint8_t {
  kCopy565,      // 16-bit rows already 5-6-5: one block copy
  kShift555,     // 16-bit BI_RGB rows (5-5-5)
  kBitFields16,  // 16-bit rows with any other channel masks
  kPacked24,     // 24-bit BI_RGB rows
  kUnconverted,  // any other bit count or compression: no pixel is written
};

// Why an entry was refused; kOk when it was not.
enum class BmpCheck : std::uint8_t {
  kOk,
  kTooShort,           // shorter than its headers (54 bytes, 66 with the masks)
  kNoSignature,        // does not begin with "BM"
  kBadDimensions,      // width or height 0, a negative width, or a size past 32 bits
  kBadCompression,     // 16-bit rows that are neither BI_RGB nor BI_BITFIELDS
  kBadPixelOffset,     // bfOffBits inside the headers or past the end of the entry
  kRowsMissing,        // fewer stored rows than the height
  kSizeImageTooLarge,  // biSizeImage beyond the pixel data or the bitmap's memory
  kNegativeHeight,     // the raw path takes top-down rows only
  kNotHandedOver,      // the raw path takes 16-bit and 24-bit BI_RGB rows only
};

// Which of the two ways of building the bitmap an entry is checked for.
enum class BmpPath : std::uint8_t { kRaw, kConverted };

struct BmpHeader {
  std::int32_t width = 0;   // biWidth as stored
  std::int32_t height = 0;  // biHeight as stored, sign included
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;  // biSizeImage as stored
  // The channel masks of 16-bit rows (the stored ones for BI_BITFIELDS, 5-5-5 for
  // BI_RGB); 0 for other bit counts.
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  BmpLayout layout = BmpLayout::kUnconverted;

  std::uint32_t evenWidth = 0;      // width rounded up to an even number
  std::uint32_t rowCount = 0;       // |height|
  std::uint32_t sourceRowSize = 0;  // (width * bitCount + 31) / 32 * 4
  std::uint32_t resultRowSize = 0;  // evenWidth * 2
  std::uint32_t resultSize = 0;     // rowCount * resultRowSize: the bitmap's memory
  std::uint32_t imageSize = 0;      // sizeImage, or resultSize when sizeImage is 0
  std::uint32_t pixelOffset = 0;    // where the first stored row begins
  std::uint32_t pixelBytes = 0;     // bytes of the entry from pixelOffset to its end
};

// A readable name for a check result, for failure messages.
const char* DescribeBmpCheck(BmpCheck check);

// True when the entry begins with "BM".
bool HasBmpSignature(const ByteReader& entry);

// Reads and checks the header fields and derives the sizes and offsets. Checks what
// every use of the entry needs: the signature, the headers present, sane dimensions
// whose byte counts fit 32 bits, a known compression for 16-bit rows, and a pixel-row
// offset inside the entry. When the info header is longer than 40 bytes (as current
// tools write it) the rows begin at bfOffBits; with the 40-byte header they follow
// the headers (and masks) directly.
BmpCheck ParseBmpHeader(const ByteReader& entry, BmpHeader* header);

// Checks that what the given path reads and writes is present: all stored rows of
// the layouts that are read and, on the converted path, a biSizeImage within the
// pixel data (and for 16-bit data, whose rows are the bitmap's, within the bitmap's
// memory as well). The raw path also refuses negative heights and data it cannot
// hand over.
BmpCheck CheckBmpForPath(const BmpHeader& header, BmpPath path);

// ParseBmpHeader, then CheckBmpForPath.
BmpCheck ReadBmpHeader(const ByteReader& entry, BmpPath path, BmpHeader* header);

}  // namespace zipgfx
