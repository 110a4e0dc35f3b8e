// The names and descriptions of the BMP checks. Compiled into the texts library only:
// the DLL reports no reasons and carries none of this.
#include "bmp/bmp_header.h"

namespace zipgfx {

// Maps each check result to a short stable-looking key and a sentence for people. The switch has a
// case for every BmpCheck enumerator and no default, so a compiler that warns about unhandled
// enumerators can point at a newly added one.
CheckText TextOf(BmpCheck check) {
  switch (check) {
    case BmpCheck::kOk:
      return {"ok", "made"};
    case BmpCheck::kTooShort:
      return {"too-short",
              "the entry is shorter than its headers: 54 bytes for a Windows info header, the whole header for an "
              "OS/2 one"};
    case BmpCheck::kNoSignature:
      return {"no-signature", "the entry does not begin with \"BM\""};
    case BmpCheck::kBadWidth:
      return {"bad-width", "the width is 0 or negative"};
    case BmpCheck::kBadHeight:
      return {"bad-height", "the height is 0, or -2,147,483,648"};
    // The limit is on bytes, not pixels: 40,000 by 60,000 gives 2,400,000,000 pixels, which fits
    // in 32 bits, but 4,800,000,000 bytes at two a pixel, which does not.
    case BmpCheck::kSizeBeyond32Bits:
      return {"size-beyond-32-bits", "the bitmap's byte count, or a stored row's, does not fit in 32 bits"};
    case BmpCheck::kMasksMissing:
      return {"masks-missing", "the bit-field masks that follow the info header are cut off by the entry's end"};
    // Given for a bit count of 16 only; an unknown compression of another bit count leaves the
    // layout unconverted, which CheckBmpForPath then refuses with a different result.
    case BmpCheck::kBadCompression:
      return {"bad-16-bit-compression",
              "16-bit rows are read as BI_RGB, BI_BITFIELDS or BI_ALPHABITFIELDS only: no run lengths, JPEG or "
              "PNG of 16-bit pixels; store the rows uncompressed"};
    case BmpCheck::kInfoHeaderPastEnd:
      return {"info-header-past-end", "the info header (biSize) reaches past the end of the entry"};
    case BmpCheck::kBadPixelOffset:
      return {"bad-pixel-offset",
              "bfOffBits lies inside the headers or past the end of the entry, and an info header longer than "
              "40 bytes gives the rows no other place"};
    // For example, 8-bit rows after a 40-byte header with biClrUsed 0 declare 256 entries of 4
    // bytes, so the table ends at 54 + 1024 = 1078.
    case BmpCheck::kColorTablePastEnd:
      return {"color-table-past-end",
              "the colour table the header declares reaches past the end of the entry, and bfOffBits gives the "
              "rows no place inside it"};
    case BmpCheck::kRowsMissing:
      return {"rows-missing", "the entry holds fewer pixel rows than the height asks for"};
    case BmpCheck::kSizeImagePastData:
      return {"size-image-past-data", "biSizeImage is larger than the pixel data the entry holds"};
    // Stored 16-bit rows are padded to 4 bytes, just as the bitmap's are: 5 pixels take 12 bytes
    // either way, so two rows hold 24 and a biSizeImage of 26 is refused.
    case BmpCheck::kSizeImagePastBitmap:
      return {"size-image-past-bitmap", "biSizeImage of 16-bit rows is larger than the bitmap they fill"};
    case BmpCheck::kTopDownRunLengths:
      return {"top-down-run-lengths", "run-length rows with a negative height, which BI_RLE8 and BI_RLE4 forbid"};
    case BmpCheck::kNegativeHeight:
      return {"negative-height", "the raw path takes no negative height"};
    case BmpCheck::kNotHandedOver:
      return {"not-handed-over", "the raw path hands over 16-bit rows and 24-bit BI_RGB rows only"};
    case BmpCheck::kNotConverted:
      return {"not-converted",
              "there is no conversion for this bit count and compression (64-bit rows, JPEG or PNG data, run "
              "lengths or bit fields of another bit count)"};
  }
  // Reached only by a value that is no enumerator, such as one cast from an integer.
  return {"unknown", "unknown"};
}

}  // namespace zipgfx
