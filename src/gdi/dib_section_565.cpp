/*
 * Builds a 16-bit DIB section from a header with explicit colour masks, then measures what GDI
 * really made to size the span handed back. A local owner holds the bitmap until the checks pass,
 * so a failure deletes it and leaves the span empty.
 */
#include "gdi/dib_section_565.h"

#include <cstdint>

#include "gdi/gdi_objects.h"

namespace zipgfx {
namespace {

// A 40-byte header followed by the three channel masks of BI_BITFIELDS.
struct BitmapInfo565 {
  BITMAPINFOHEADER header;
  // GDI reads these directly after the header, in red, green, blue order.
  DWORD masks[3];
};

}  // namespace

HBITMAP CreateDibSection565(HDC dc, LONG width, LONG height, DWORD sizeImage, PixelSpan* pixels) {
  *pixels = PixelSpan();
  BitmapInfo565 info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.header.biSizeImage = sizeImage;
  info.masks[0] = kRedMask565;
  info.masks[1] = kGreenMask565;
  info.masks[2] = kBlueMask565;

  void* bits = nullptr;
  GdiObject<HBITMAP> section(
      CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || bits == nullptr) return nullptr;
  // Pixel code writes no further than the memory the section really has.
  DIBSECTION description{};
  if (GetObjectW(section.Get(), sizeof description, &description) != static_cast<int>(sizeof description) ||
      description.dsBm.bmWidthBytes <= 0) {
    return nullptr;
  }
  const std::int64_t rows = description.dsBm.bmHeight;
  // The stride counts row padding too: 8 bytes by 2 rows gives 16 bytes, a span of 8 pixels.
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(description.dsBm.bmWidthBytes) * static_cast<std::uint64_t>(rows < 0 ? -rows : rows);
  const std::uint64_t count = bytes / sizeof(Pixel565);
  pixels->data = static_cast<Pixel565*>(bits);
  pixels->size = count > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(count);
  // Without the release, the local owner would delete the bitmap on return.
  return section.Release();
}

}  // namespace zipgfx
