// Top-down DIB sections for the Windows tests: a bitmap whose pixels a test can set
// and read back exactly, alone (a source the exports select themselves) or selected
// into a memory device context (a target they draw on). Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace zipgfx_test {

using Pixel565 = std::uint16_t;

// The description of a top-down picture of width x height: 16-bit 5-6-5 bit
// fields, or 32-bit BI_RGB. For CreateDIBSection and GetDIBits.
struct DibInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
  BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};
DibInfo TopDownDibInfo(int width, int height, int bitsPerPixel);

class DibSection {
 public:
  enum Format { k565 = 16, kRgb32 = 32 };

  DibSection(int width, int height, Format format);
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  bool IsValid() const { return bits_ != nullptr; }
  HBITMAP Bitmap() const { return bitmap_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // 5-6-5: the 16-bit pixel; 32-bit: 0xAARRGGBB as stored.
  std::uint32_t Pixel(int x, int y) const;
  void SetPixelValue(int x, int y, std::uint32_t value);
  void FillWith(std::uint32_t value);  // the padding pixel of odd 5-6-5 rows too
  std::vector<std::uint32_t> Pixels() const;

 private:
  int width_;
  int height_;
  Format format_;
  int pitch_;  // in pixels: even for 5-6-5 so that rows are 32-bit aligned
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
};

// A DIB section selected into a memory device context, released in reverse order.
class DibSurface : public DibSection {
 public:
  DibSurface(int width, int height, Format format);
  ~DibSurface();

  bool IsValid() const { return dc_ != nullptr && DibSection::IsValid() && previous_ != nullptr; }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A COLORREF (0x00BBGGRR) as a 32-bit DIB stores it (0x00RRGGBB).
constexpr std::uint32_t ToRgb32(COLORREF color) {
  return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// The 8-bit channels of a 32-bit DIB pixel.
struct Channels {
  int red, green, blue;
};
constexpr Channels ChannelsOfRgb32(std::uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}
constexpr Channels ChannelsOfColor(COLORREF color) {
  return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
          static_cast<int>((color >> 16) & 0xFF)};
}

// The platform's rectangle gradient fill with two vertices, each 8-bit channel in the
// high byte of the vertex channel and alpha 0x00FF.
void PlatformGradientFill(HDC dc, const RECT& span, COLORREF from, COLORREF to, ULONG mode);

}  // namespace zipgfx_test
