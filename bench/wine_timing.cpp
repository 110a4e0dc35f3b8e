// Timing of the GDI-facing exports under wine, the same code for win32 and win64:
// GradientFillRect for every type on 1024 x 768 against the platform's GradientFill
// painting the same area (triangle mode for the diagonals), and the drawing exports
// on a 512 x 512 bitmap against the blit each of them makes; the owners of
// zipgfx.hpp against the exports they call; and UnzipFile of a 64 MiB deflated entry
// against this build's zlib inflating it in one call; then what loading a skin costs
// against the platform's floor (wine_loading.cpp). Prints a Markdown table. Wine's
// gdi32 is not Windows' own, so these figures are for comparison only.
#include <windows.h>
#include <zipgfx.h>
#include <zlib.h>
#include <zipgfx.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/zip_builder.h"
#include "wine_loading.h"
#include "wine_timing_support.h"

namespace {

using zipgfx_bench::MedianTime;
using zipgfx_bench::PairedMedianTimes;
using zipgfx_bench::PrintRow;
using zipgfx_bench::PrintTableHeader;
using zipgfx_bench::WriteFileBytes;
using zipgfx_test::Append16;
using zipgfx_test::Append32;
using zipgfx_test::Bytes;

constexpr int kAreaWidth = 1024, kAreaHeight = 768, kImageSide = 512;
constexpr std::size_t kLargeEntrySize = std::size_t{64} << 20;

// A memory context holding a 32-bit top-down DIB section of the given size.
struct Surface {
  Surface(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

TRIVERTEX Vertex(int x, int y, COLORREF colour) {
  TRIVERTEX vertex{};
  vertex.x = x;
  vertex.y = y;
  vertex.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
  vertex.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
  vertex.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
  return vertex;
}

COLORREF Midpoint(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// The platform's own painting of gradient type `type` over the area: rectangle mode
// for the straight gradients (two halves for the mirrored ones), triangles for the
// diagonals, four triangles meeting in the centre for type 9.
void PlatformGradient(HDC dc, int type, COLORREF c1, COLORREF c2) {
  const int w = kAreaWidth, h = kAreaHeight;
  const COLORREF mid = Midpoint(c1, c2);
  switch (type) {
    case 1:
    case 3: {
      TRIVERTEX v[2] = {Vertex(0, 0, c1), Vertex(w, h, c2)};
      GRADIENT_RECT rect{0, 1};
      GradientFill(dc, v, 2, &rect, 1, type == 1 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
      break;
    }
    case 2:
    case 4: {
      const bool vertical = type == 2;
      TRIVERTEX v[4] = {Vertex(0, 0, c1), Vertex(vertical ? w : w / 2, vertical ? h / 2 : h, c2),
                        Vertex(vertical ? 0 : w / 2, vertical ? h / 2 : 0, c2), Vertex(w, h, c1)};
      GRADIENT_RECT rects[2] = {{0, 1}, {2, 3}};
      GradientFill(dc, v, 4, rects, 2, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
      // c1 in the named corner, c2 in the opposite one, the midpoint in the other two.
      COLORREF corner[4] = {mid, mid, mid, mid};  // top-left, top-right, bottom-left, bottom-right
      const int from = type == 5 ? 0 : type == 6 ? 1 : type == 7 ? 2 : 3;
      corner[from] = c1;
      corner[3 - from] = c2;
      TRIVERTEX v[4] = {Vertex(0, 0, corner[0]), Vertex(w, 0, corner[1]), Vertex(0, h, corner[2]),
                        Vertex(w, h, corner[3])};
      GRADIENT_TRIANGLE triangles[2] = {{0, 1, 2}, {1, 3, 2}};
      GradientFill(dc, v, 4, triangles, 2, GRADIENT_FILL_TRIANGLE);
      break;
    }
    default: {
      TRIVERTEX v[5] = {Vertex(w / 2, h / 2, c1), Vertex(0, 0, c2), Vertex(w, 0, c2), Vertex(w, h, c2),
                        Vertex(0, h, c2)};
      GRADIENT_TRIANGLE triangles[4] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
      GradientFill(dc, v, 5, triangles, 4, GRADIENT_FILL_TRIANGLE);
      break;
    }
  }
}

// A 512 x 512 5-6-5 BMP with a key-coloured frame, stored in a one-entry archive.
bool WriteImageArchive(const wchar_t* path) {
  Bytes bmp = {'B', 'M'};
  const std::uint32_t pixels = kImageSide * kImageSide * 2;
  Append32(&bmp, 66 + pixels);
  Append32(&bmp, 0);
  Append32(&bmp, 66);
  Append32(&bmp, 40);
  Append32(&bmp, kImageSide);
  Append32(&bmp, kImageSide);
  Append16(&bmp, 1);
  Append16(&bmp, 16);
  Append32(&bmp, 3);
  Append32(&bmp, pixels);
  for (int i = 0; i < 4; ++i) Append32(&bmp, 0);
  Append32(&bmp, 0xF800);
  Append32(&bmp, 0x07E0);
  Append32(&bmp, 0x001F);
  for (int y = 0; y < kImageSide; ++y) {
    for (int x = 0; x < kImageSide; ++x) {
      const bool frame = x < 32 || y < 32 || x >= kImageSide - 32 || y >= kImageSide - 32;
      Append16(&bmp, frame ? 0xF81F : static_cast<unsigned>((x / 16) << 11 | (y / 8) << 5 | ((x + y) / 32)));
    }
  }
  return WriteFileBytes(path, zipgfx_test::ZipBuilder().Add("image.bmp", bmp).Build());
}

// zlib's inflate of a whole raw deflate stream in one call into a fresh buffer, then
// its crc32: what a reader built on this zlib does at best.
bool ZlibOneShot(const Bytes& stream, std::uint32_t size, std::uint32_t crc) {
  // Allocated, not touched: first-touch faults as for UnzipFile's buffer.
  const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
  z_stream inflater{};
  if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK) return false;
  inflater.next_in = const_cast<Bytef*>(stream.data());
  inflater.avail_in = static_cast<uInt>(stream.size());
  inflater.next_out = out.get();
  inflater.avail_out = size;
  const int result = inflate(&inflater, Z_FINISH);
  inflateEnd(&inflater);
  return result == Z_STREAM_END && crc32(0, out.get(), size) == crc;
}

}  // namespace

// With an argument, for a profiler: "loading" runs only the rows of wine_loading.cpp,
// "skin N" and "skin-floor N" load its skin warm N times, or its floors, untimed.
int main(int argc, char** argv) {
  if (argc > 1) {
    wchar_t directory[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, directory);
    GetTempFileNameW(directory, L"zgx", 0, path);
    const std::string mode = argv[1];
    if (mode == "loading") {
      PrintTableHeader();
      return zipgfx_bench::PrintLoadingRows(path) ? 0 : 1;
    }
    const int times = argc > 2 ? std::atoi(argv[2]) : 100;
    if (mode == "skin" || mode == "skin-floor")
      return zipgfx_bench::LoadSkinRepeatedly(path, mode != "skin", times) ? 0 : 1;
    return 2;
  }
  PrintTableHeader();
  const COLORREF c1 = RGB(200, 40, 10), c2 = RGB(20, 90, 230);
  Surface target(kAreaWidth, kAreaHeight);
  const RECT area{0, 0, kAreaWidth, kAreaHeight};
  for (int type = 1; type <= 9; ++type) {
    const double ours = MedianTime([&] { GradientFillRect(target.dc, &area, c1, c2, type); });
    const double platform = MedianTime([&] { PlatformGradient(target.dc, type, c1, c2); });
    PrintRow("`GradientFillRect` type " + std::to_string(type) + ", 1024 x 768", ours,
             type >= 5 && type <= 8 ? "`GradientFill`, triangles"
             : type == 9            ? "`GradientFill`, four triangles"
                                    : "`GradientFill`, rectangles",
             platform);
  }

  wchar_t directory[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);
  GetTempFileNameW(directory, L"zgx", 0, path);
  if (!WriteImageArchive(path)) return 1;
  HZIPARCHIVE archive = OpenZipFile(path);
  LONG width = 0, height = 0;
  HBITMAP image = archive != nullptr ? UnzipBitmap(archive, L"image.bmp", &width, &height, TRUE) : nullptr;
  if (image == nullptr) return 1;

  // zipgfx.hpp: the name copied for the export and the owner's release, against
  // the same export calls made by hand, on a second handle of the same archive.
  zipgfx::Archive owner = zipgfx::OpenArchive(path);
  const auto [owned, bare] =
      PairedMedianTimes([&] { const zipgfx::Buffer bytes = zipgfx::ExtractEntry(owner, L"image.bmp"); },
                        [&] {
                          DWORD size = 0;
                          CloseFile(UnzipFile(archive, L"image.bmp", &size));
                        });
  const auto [ownedBitmap, bareBitmap] =
      PairedMedianTimes([&] { const zipgfx::Bitmap bitmap = zipgfx::LoadBitmapEntry(owner, L"image.bmp"); },
                        [&] {
                          LONG w = 0, h = 0;
                          CloseBitmap(UnzipBitmap(archive, L"image.bmp", &w, &h, TRUE));
                        });
  owner.Reset();
  CloseZipFile(archive);
  DeleteFileW(path);

  // A 64 MiB deflated entry: UnzipFile against zlib's one call over the same stream.
  double unzipped = 0, inflated = 0;
  {
    const Bytes text = zipgfx_test::MakeText(kLargeEntrySize, 64);
    const std::uint32_t crc = zipgfx_test::Crc32Of(text);
    zipgfx_test::ZipEntrySpec entry = zipgfx_test::Entry("large.txt", text, 8);
    const Bytes stream = zipgfx_test::DeflateRaw(text);
    entry.payload = stream;
    if (!WriteFileBytes(path, zipgfx_test::ZipBuilder().Add(entry).Build())) return 1;
    HZIPARCHIVE large = OpenZipFile(path);
    bool ok = large != nullptr;
    std::tie(unzipped, inflated) = PairedMedianTimes(
        [&] {
          DWORD size = 0;
          BYTE* bytes = UnzipFile(large, L"large.txt", &size);
          ok = ok && bytes != nullptr && size == kLargeEntrySize;
          CloseFile(bytes);
        },
        [&] { ok = ZlibOneShot(stream, static_cast<std::uint32_t>(kLargeEntrySize), crc) && ok; });
    CloseZipFile(large);
    DeleteFileW(path);
    if (!ok) return 1;
  }

  // The exports first: a bitmap selected into another context could not be drawn.
  const double copy = MedianTime([&] { DrawImage(image, target.dc, 0, 0, kImageSide, kImageSide); });
  const double scaled = MedianTime([&] { DrawImage(image, target.dc, 0, 0, 768, 768); });
  const double transparent = MedianTime([&] { DrawImageTransparent(image, target.dc, 0, 0, kImageSide, kImageSide); });
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(source, image);
  const COLORREF key = GetPixel(source, 0, 0);
  const double blit = MedianTime([&] { BitBlt(target.dc, 0, 0, kImageSide, kImageSide, source, 0, 0, SRCCOPY); });
  const double stretch =
      MedianTime([&] { StretchBlt(target.dc, 0, 0, 768, 768, source, 0, 0, kImageSide, kImageSide, SRCCOPY); });
  const double keyed = MedianTime(
      [&] { TransparentBlt(target.dc, 0, 0, kImageSide, kImageSide, source, 0, 0, kImageSide, kImageSide, key); });
  SelectObject(source, previous);
  DeleteDC(source);
  PrintRow("`DrawImage` 512 x 512", copy, "`BitBlt` from a prepared context", blit);
  PrintRow("`DrawImage` 512 x 512 to 768 x 768", scaled, "`StretchBlt` from a prepared context", stretch);
  PrintRow("`DrawImageTransparent` 512 x 512", transparent, "`TransparentBlt` from a prepared context", keyed);
  PrintRow("`zipgfx::ExtractEntry` (zipgfx.hpp) of the 512 KiB stored entry", owned, "`UnzipFile` and `CloseFile`",
           bare);
  PrintRow("`zipgfx::LoadBitmapEntry` (zipgfx.hpp) of the 512 x 512 BMP", ownedBitmap,
           "`UnzipBitmap` and `CloseBitmap`", bareBitmap);
  PrintRow("`UnzipFile` and `CloseFile` of a 64 MiB deflated entry (text)", unzipped,
           "zlib " ZLIB_VERSION ": `inflate` in one call, `crc32`", inflated);
  CloseBitmap(image);
  return zipgfx_bench::PrintLoadingRows(path) ? 0 : 1;
}
