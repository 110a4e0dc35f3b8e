// Both paths give a 5-6-5 DIB section of the even width, which any memory device
// context can select whatever the display's depth: the converted path fills it from
// the entry's layout, the raw path with the stored rows as they are.
#include "bitmap/unzip_bitmap.h"

#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "gdi/dib_section_565.h"
#include "gdi/gdi_objects.h"

namespace zipgfx {
namespace {

// A 5-6-5 section for the header's rows; pixels receives exactly the header's result
// size of its memory, which the section must have. Null when it cannot be made.
HBITMAP CreateBitmap565(const BmpHeader& header, LONG dibHeight, DWORD sizeImage, PixelSpan* pixels) {
  PixelSpan memory;
  GdiObject<HBITMAP> bitmap(
      CreateDibSection565(nullptr, static_cast<LONG>(header.evenWidth), dibHeight, sizeImage, &memory));
  const std::size_t count = header.resultSize / sizeof(Pixel565);
  if (!bitmap || memory.size < count) return nullptr;
  *pixels = {memory.data, count};
  return bitmap.Release();
}

// The biSizeImage of the converted path's section: the file's biSizeImage (or the
// computed size) for the 16- and 24-bit rows it was always given, the section's own
// size for the other layouts, whose biSizeImage measures something else (a
// run-length stream, rows of 1 to 32 bits).
DWORD SectionSizeImage(const BmpHeader& header) {
  return IsHandedOverRaw(header.layout) ? header.imageSize : header.resultSize;
}

// Releases the kept entry when the raw path is done with it, however it ends.
class ReleaseKeptBmp {
 public:
  explicit ReleaseKeptBmp(CUnzipBmp* archive) : archive_(archive) {}
  ~ReleaseKeptBmp() { archive_->FreeBmp(); }
  ReleaseKeptBmp(const ReleaseKeptBmp&) = delete;
  ReleaseKeptBmp& operator=(const ReleaseKeptBmp&) = delete;

 private:
  CUnzipBmp* archive_;
};

// A path's own refusals of a sound header: rows the raw path does not hand over, a
// negative height, which a top-down bitmap of the rows as stored cannot show, or a
// layout the converted path has no conversion for. Like a bitmap that cannot be
// created they leave the file's width and height reported; an entry refused by the
// header checks reports 0 for both.
bool KeepsFileSizes(BmpCheck check) {
  return check == BmpCheck::kNotHandedOver || check == BmpCheck::kNegativeHeight || check == BmpCheck::kNotConverted;
}

// The stored rows, top row first, in a top-down section: 16-bit rows unconverted in
// one block, 24-bit rows packed to 5-6-5.
HBITMAP MakeRawBitmap(CUnzipBmp* archive, LONG* width, LONG* height) {
  const ReleaseKeptBmp release(archive);
  const ByteReader entry = archive->KeptEntry();
  BmpHeader header;
  const BmpCheck check = ReadBmpHeader(entry, BmpPath::kRaw, &header);
  if (check != BmpCheck::kOk || archive->GetBmpBits() == nullptr) {
    if (!KeepsFileSizes(check)) {
      *width = 0;
      *height = 0;
    }
    return nullptr;
  }
  PixelSpan pixels;
  HBITMAP bitmap = CreateBitmap565(header, -header.height, header.resultSize, &pixels);
  if (bitmap != nullptr) FillRawBmpPixels(header, entry, pixels);
  return bitmap;
}

// The section's height is the negated file height: a positive height puts the first
// stored row at the top, a negative one at the bottom. The entry stays kept.
HBITMAP MakeConvertedBitmap(CUnzipBmp* archive, LONG* width, LONG* height) {
  const ByteReader entry = archive->KeptEntry();
  BmpHeader header;
  const BmpCheck check =
      archive->GetBmpData() == nullptr ? BmpCheck::kNoSignature : ReadBmpHeader(entry, BmpPath::kConverted, &header);
  if (check != BmpCheck::kOk) {
    if (!KeepsFileSizes(check)) {
      *width = 0;
      *height = 0;
    }
    return nullptr;
  }
  *width = header.width;
  *height = header.height;
  PixelSpan pixels;
  HBITMAP bitmap = CreateBitmap565(header, -header.height, SectionSizeImage(header), &pixels);
  if (bitmap != nullptr) ConvertBmpPixels(header, entry, pixels);
  return bitmap;
}

}  // namespace

HBITMAP UnzipBitmapEntry(CUnzipBmp* archive, LPCWSTR name, bool convert, LONG* width, LONG* height) {
  // However the load ends, an inflate buffer grown past its bound goes with it.
  struct TrimInflateBuffer {
    CUnzipBmp* archive;
    ~TrimInflateBuffer() { archive->ReleaseLargeInflateBuffer(); }
  } const trim{archive};
  if (!archive->LoadBmp(name, width, height)) return nullptr;
  return convert ? MakeConvertedBitmap(archive, width, height) : MakeRawBitmap(archive, width, height);
}

}  // namespace zipgfx
