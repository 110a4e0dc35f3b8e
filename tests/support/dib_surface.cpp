/*
 * Provides pixel buffers that GDI can draw on and a test can read directly. DibSection owns the
 * bitmap, and DibSurface adds a memory device context with that bitmap selected. Drawing goes
 * through the context, while the pixel methods flush GDI and index the same memory by row times
 * pitch_, counted in pixels. PlatformGradientFill paints with the system's own GradientFill.
 */
#include "support/dib_surface.h"

#include <cstring>

namespace zipgfx_test {

namespace {

TRIVERTEX Vertex(LONG x, LONG y, COLORREF color) {
  TRIVERTEX vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.Red = static_cast<COLOR16>((color & 0xFF) << 8);
  // Vertex channels hold the 8-bit value in their high byte, where green already sits: RGB(0x33,
  // 0x66, 0x99) becomes 0x3300, 0x6600, 0x9900.
  vertex.Green = static_cast<COLOR16>(color & 0xFF00);
  vertex.Blue = static_cast<COLOR16>(((color >> 16) & 0xFF) << 8);
  vertex.Alpha = 0x00FF;
  return vertex;
}

}  // namespace

DibInfo TopDownDibInfo(int width, int height, int bitsPerPixel) {
  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height stores the top row first, so y * pitch_ + x counts from the top.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  if (bitsPerPixel == 16) {
    // BI_RGB at 16 bits would mean 5-5-5, so 5-6-5 needs explicit masks.
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
  } else {
    info.header.biCompression = BI_RGB;
  }
  return info;
}

// DIB rows fill whole 4-byte units, so a 5-6-5 width of 5 gets a pitch of 6.
DibSection::DibSection(int width, int height, Format format)
    : width_(width), height_(height), format_(format), pitch_(format == k565 ? (width + 1) & ~1 : width) {
  DibInfo info = TopDownDibInfo(pitch_, height, format);
  bitmap_ = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits_, nullptr, 0);
  if (bitmap_ == nullptr) bits_ = nullptr;
}

DibSection::~DibSection() {
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

std::uint32_t DibSection::Pixel(int x, int y) const {
  // GDI may batch drawing calls; without the flush the memory could still hold older pixels.
  GdiFlush();
  const std::size_t index = static_cast<std::size_t>(y) * pitch_ + x;
  if (format_ == k565) return static_cast<const Pixel565*>(bits_)[index];
  return static_cast<const std::uint32_t*>(bits_)[index];
}

void DibSection::SetPixelValue(int x, int y, std::uint32_t value) {
  GdiFlush();
  const std::size_t index = static_cast<std::size_t>(y) * pitch_ + x;
  if (format_ == k565) {
    static_cast<Pixel565*>(bits_)[index] = static_cast<Pixel565>(value);
  } else {
    static_cast<std::uint32_t*>(bits_)[index] = value;
  }
}

void DibSection::FillWith(std::uint32_t value) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < pitch_; ++x) SetPixelValue(x, y, value);
  }
}

std::vector<std::uint32_t> DibSection::Pixels() const {
  // Stays all zero when the section could not be created.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
  if (bits_ == nullptr) return pixels;
  GdiFlush();
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::size_t index = static_cast<std::size_t>(y) * pitch_ + x;
      pixels[static_cast<std::size_t>(y) * width_ + x] = format_ == k565
                                                             ? static_cast<const Pixel565*>(bits_)[index]
                                                             : static_cast<const std::uint32_t*>(bits_)[index];
    }
  }
  return pixels;
}

DibSurface::DibSurface(int width, int height, Format format) : DibSection(width, height, format) {
  if (!DibSection::IsValid()) return;
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ != nullptr) previous_ = SelectObject(dc_, Bitmap());
}

DibSurface::~DibSurface() {
  // The base destructor deletes the bitmap afterwards, which GDI refuses while it is still
  // selected into a device context.
  if (previous_ != nullptr) SelectObject(dc_, previous_);
  if (dc_ != nullptr) DeleteDC(dc_);
}

void PlatformGradientFill(HDC dc, const RECT& span, COLORREF from, COLORREF to, ULONG mode) {
  TRIVERTEX vertices[2] = {Vertex(span.left, span.top, from), Vertex(span.right, span.bottom, to)};
  GRADIENT_RECT mesh = {0, 1};
  GradientFill(dc, vertices, 2, &mesh, 1, mode);
}

}  // namespace zipgfx_test
