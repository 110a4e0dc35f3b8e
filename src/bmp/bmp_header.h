// The header of a BMP entry as this library reads it: the fields it uses, checked
// against the entry's own length, and the sizes and offsets derived from them. The
// entry comes from an archive the host did not make, so every length it declares is
// measured against the bytes actually present before anything is read or written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_reader.h"
#include "base/check_text.h"
#include "base/pixel565.h"
#include "bmp/bmp_layouts.h"

namespace zipgfx {

// Field offsets: the 14-byte file header, then the info header as BITMAPINFOHEADER
// lays it out (the OS/2 2.x header shares that layout as far as it reaches), then
// for BI_BITFIELDS after a 40-byte header the channel masks.
constexpr std::size_t kBmpType = 0;
constexpr std::size_t kBmpOffBits = 10;
constexpr std::size_t kBmpInfoSize = 14;
constexpr std::size_t kBmpWidth = 18;
constexpr std::size_t kBmpHeight = 22;
constexpr std::size_t kBmpBitCount = 28;
constexpr std::size_t kBmpCompression = 30;
constexpr std::size_t kBmpSizeImage = 34;
constexpr std::size_t kBmpClrUsed = 46;
constexpr std::size_t kBmpRedMask = 54;
// The OS/2 1.x header (BITMAPCOREHEADER): 16-bit width and height, no compression.
constexpr std::size_t kBmpCoreWidth = 18;
constexpr std::size_t kBmpCoreHeight = 20;
constexpr std::size_t kBmpCoreBitCount = 24;

constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpCoreHeaderSize = 12;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;
// An OS/2 2.x header may stop anywhere from 16 bytes on; the fields it leaves out are 0.
constexpr std::uint32_t kBmpShortHeaderMinSize = 16;
constexpr std::uint32_t kBmpMaskSize = 4;
constexpr std::uint32_t kBmpCoreColorSize = 3;  // blue, green, red
constexpr std::uint32_t kBmpColorSize = 4;      // blue, green, red, reserved

// Why an entry was refused; kOk when it was not.
enum class BmpCheck : std::uint8_t {
  kOk,
  kTooShort,             // shorter than its info header's size fields (54 bytes; less for OS/2 headers)
  kNoSignature,          // does not begin with "BM"
  kBadWidth,             // a width of 0 or below
  kBadHeight,            // a height of 0, or -2^31, which has no 32-bit negation
  kSizeBeyond32Bits,     // the bitmap's or a row's byte count does not fit 32 bits
  kMasksMissing,         // bit fields without all their masks inside the entry
  kBadCompression,       // 16-bit rows that are neither BI_RGB nor bit fields
  kInfoHeaderPastEnd,    // an info header longer than 40 bytes that passes the end of the entry
  kBadPixelOffset,       // with such a header: bfOffBits inside the headers or past the end
  kColorTablePastEnd,    // the declared colour table passes the end, and bfOffBits is no better
  kRowsMissing,          // fewer stored rows than the height
  kSizeImagePastData,    // biSizeImage beyond the pixel data
  kSizeImagePastBitmap,  // 16-bit rows: biSizeImage beyond the bitmap's memory
  kTopDownRunLengths,    // run-length rows with a negative height, which no writer may store
  kNegativeHeight,       // the raw path takes top-down rows only
  kNotHandedOver,        // the raw path takes 16-bit and 24-bit BI_RGB rows only
  kNotConverted,         // the converted path has no conversion for the layout
};

// What biSize says the info header is. Every size has a kind: files stored for this
// library before it read biSize may hold any value there.
enum class BmpInfoKind : std::uint8_t {
  kCore,      // OS/2 1.x, 12 bytes
  kShort,     // OS/2 2.x of 16 to 39 bytes: read as far as it reaches
  kStandard,  // 40 bytes; also the sizes below 16 (other than 12), which no header has
              // and which were always read as 40 bytes
  kLong,      // longer than 40: the Windows headers of 52 to 124 bytes, OS/2 2.x of up
              // to 64, and any other size, read as a header of that length that begins
              // with the 40-byte one's fields. The masks lie inside it, the rows only
              // at bfOffBits.
};

// Which of the two ways of building the bitmap an entry is checked for.
enum class BmpPath : std::uint8_t { kRaw, kConverted };

struct BmpHeader {
  std::uint32_t infoSize = 0;  // biSize as stored
  BmpInfoKind infoKind = BmpInfoKind::kStandard;
  std::int32_t width = 0;   // biWidth as stored (the OS/2 1.x header's 16 bits)
  std::int32_t height = 0;  // biHeight as stored, sign included
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;  // biSizeImage as stored
  // The channel masks of 16- and 32-bit rows (the stored ones for bit fields, 5-5-5 or
  // 8-8-8 for BI_RGB); 0 for other bit counts. An alpha mask is not read: the
  // bitmap has no alpha.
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
  std::uint32_t pixelOffset = 0;    // where the first stored row (or the run-length stream) begins
  std::uint32_t pixelBytes = 0;     // bytes of the entry from pixelOffset to its end

  // The colour table of the palette and run-length layouts: the entries that lie
  // wholly before the rows, at most the number the header declares.
  std::uint32_t colorOffset = 0;
  std::uint32_t colorSize = 0;       // bytes an entry: 3 after an OS/2 1.x header, else 4
  std::uint32_t colorCount = 0;      // 0 to 256
  std::uint32_t declaredColors = 0;  // the entries the header declares, 0 to 256
};

// The name and description of a check result; in the texts library, not the DLL.
CheckText TextOf(BmpCheck check);

// True when the entry begins with "BM".
bool HasBmpSignature(const ByteReader& entry);

// The width and height as the entry's info header stores them, when the entry begins
// with "BM" and holds the info header's size fields: 54 bytes, or the whole header
// when it is an OS/2 header shorter than 40 bytes. False (both untouched) otherwise.
bool ReadBmpDimensions(const ByteReader& entry, std::int32_t* width, std::int32_t* height);

// Reads and checks the header fields and derives the sizes and offsets. Checks what
// every use of the entry needs: the signature, the headers present, sane dimensions
// whose byte counts fit 32 bits, a known compression for 16-bit rows, and a pixel-row
// offset inside the entry. The rows begin at bfOffBits when it lies after the headers
// and masks; with an info header of 40 bytes or less they follow the headers, masks
// and declared colour table directly when bfOffBits does not, or when only that place
// has room for the rows. An info header longer than 40 bytes has no such default: the
// entry is refused.
BmpCheck ParseBmpHeader(const ByteReader& entry, BmpHeader* header);

// Checks what the given path reads and writes: a layout the path can make, all stored
// rows of the layouts that store them row by row and, on the converted path, a
// biSizeImage within the pixel data (and for 16-bit data, whose rows are the bitmap's,
// within the bitmap's memory as well). The raw path also refuses negative heights.
BmpCheck CheckBmpForPath(const BmpHeader& header, BmpPath path);

// ParseBmpHeader, then CheckBmpForPath.
BmpCheck ReadBmpHeader(const ByteReader& entry, BmpPath path, BmpHeader* header);

}  // namespace zipgfx
