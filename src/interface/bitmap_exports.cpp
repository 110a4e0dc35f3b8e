// The bitmap exports. Both paths give a 5-6-5 DIB section of the even width, which
// any memory device context can select whatever the display's depth: the converted
// path fills it from the entry's layout, the raw path with the stored rows as they
// are. No exception crosses them: a failed allocation becomes the null result.
#include <zipgfx.h>

#include <cstdlib>

#include "bitmap/bmp_convert.h"
#include "bitmap/bmp_header.h"
#include "gdi/gdi_objects.h"
#include "bitmap/unzip_bmp.h"

using zipgfx::BmpCheck;
using zipgfx::BmpHeader;
using zipgfx::BmpPath;
using zipgfx::ByteReader;
using zipgfx::CUnzipBmp;
using zipgfx::PixelSpan;

namespace {

// A 40-byte header followed by the three channel masks of BI_BITFIELDS.
struct BitmapInfo565 {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

// A 16-bit 5-6-5 DIB section; pixels receives its memory, as the graphics system
// reports its size, which must hold the header's result size. A negative height makes
// it top-down. Null when it cannot be made.
HBITMAP CreateBitmap565(const BmpHeader& header, LONG dibHeight, DWORD sizeImage, PixelSpan* pixels) {
  BitmapInfo565 info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = static_cast<LONG>(header.evenWidth);
  info.header.biHeight = dibHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.header.biSizeImage = sizeImage;
  info.masks[0] = zipgfx::kRedMask565;
  info.masks[1] = zipgfx::kGreenMask565;
  info.masks[2] = zipgfx::kBlueMask565;

  void* bits = nullptr;
  zipgfx::GdiObject<HBITMAP> bitmap(
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return nullptr;
  // The converters write no further than the memory the section really has.
  DIBSECTION section{};
  if (GetObjectW(bitmap.Get(), sizeof section, &section) != static_cast<int>(sizeof section)) return nullptr;
  const std::uint64_t bytes =
      std::uint64_t{static_cast<std::uint32_t>(section.dsBm.bmWidthBytes)} *
      static_cast<std::uint32_t>(std::abs(section.dsBm.bmHeight));
  if (section.dsBm.bmWidthBytes <= 0 || bytes < header.resultSize) return nullptr;
  pixels->data = static_cast<zipgfx::Pixel565*>(bits);
  pixels->size = header.resultSize / sizeof(zipgfx::Pixel565);
  return bitmap.Release();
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

// The stored rows, top row first, in a top-down section: 16-bit rows unconverted in
// one block, 24-bit rows packed to 5-6-5.
HBITMAP MakeRawBitmap(CUnzipBmp* archive, LONG* width, LONG* height) {
  const ReleaseKeptBmp release(archive);
  const ByteReader entry = archive->KeptEntry();
  BmpHeader header;
  if (archive->GetBmpBits() == nullptr || ReadBmpHeader(entry, BmpPath::kRaw, &header) != BmpCheck::kOk) {
    *width = 0;
    *height = 0;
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
  if (archive->GetBmpData() == nullptr || ReadBmpHeader(entry, BmpPath::kConverted, &header) != BmpCheck::kOk) {
    *width = 0;
    *height = 0;
    return nullptr;
  }
  *width = header.width;
  *height = header.height;
  PixelSpan pixels;
  HBITMAP bitmap = CreateBitmap565(header, -header.height, header.imageSize, &pixels);
  if (bitmap != nullptr) ConvertBmpPixels(header, entry, pixels);
  return bitmap;
}

}  // namespace

extern "C" HBITMAP WINAPI UnzipBitmap(HZIPARCHIVE archive, LPCWSTR name, LONG* width, LONG* height, BOOL convert) {
  LONG ignoredWidth = 0, ignoredHeight = 0;
  if (width == nullptr) width = &ignoredWidth;
  if (height == nullptr) height = &ignoredHeight;
  *width = 0;
  *height = 0;
  if (archive == nullptr) return nullptr;
  CUnzipBmp* object = reinterpret_cast<CUnzipBmp*>(archive);
  try {
    if (!object->LoadBmp(name, width, height)) return nullptr;
    // Only the low byte of the flag counts.
    if ((convert & 0xFF) == 0) return MakeRawBitmap(object, width, height);
    return MakeConvertedBitmap(object, width, height);
  } catch (...) {
    *width = 0;
    *height = 0;
    return nullptr;
  }
}

extern "C" BOOL WINAPI CloseBitmap(HBITMAP bitmap) { return bitmap != nullptr && DeleteObject(bitmap); }
