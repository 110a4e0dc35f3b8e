// zipgfx bitmap ARCHIVE ENTRY -o OUT.bmp [--raw]
#include <vector>

#include "archive_access.h"
#include "bmp_file.h"
#include "commands.h"
#include "gdi_owners.h"
#include "output.h"

namespace zipgfx::tool {
namespace {

constexpr wchar_t kHelp[] =
    L"usage: zipgfx bitmap ARCHIVE ENTRY -o OUT.bmp [--raw]\n"
    L"\n"
    L"Loads the BMP entry ENTRY of the ZIP archive ARCHIVE with UnzipBitmap, writes\n"
    L"the 16-bit 5-6-5 bitmap it makes to OUT.bmp, and prints the width and height\n"
    L"UnzipBitmap reported. The library takes a BMP entry's first stored row as the\n"
    L"top row; OUT.bmp is written the usual way round, bottom row first.\n"
    L"\n"
    L"  -o, --output OUT.bmp   the BMP file to write (16 bits a pixel, 5-6-5 bit fields)\n"
    L"  --raw                  hand the stored rows over unconverted (conversion flag 0);\n"
    L"                         without it every layout UnzipBitmap reads is converted\n"
    L"  --                     ends the options, for an ENTRY that begins with a dash\n";

// The bitmap's pixels as 5-6-5, top row first, width pixels a row (the width is
// even, or the rows are padded to one).
bool ReadPixels565(HBITMAP bitmap, int width, int height, std::vector<std::uint16_t>* pixels, int* pitch) {
  // GDI expects the three colour masks directly after the header, where BITMAPINFO has its colour
  // table. BITMAPINFO itself declares room for one entry only, hence this larger struct.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height asks GetDIBits for the top row first.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  *pitch = (width + 1) / 2 * 2;
  // DIB rows are padded to four bytes, that is, to an even number of 16-bit pixels: a width of 5
  // gives a pitch of 6. The buffer must be sized by the pitch, or GetDIBits would write past its
  // end.
  pixels->assign(static_cast<std::size_t>(*pitch) * height, 0);
  MemoryDc dc;
  if (!dc) return false;
  // GetDIBits converts from whatever format the bitmap has and returns the number of rows copied;
  // fewer than height counts as failure.
  return GetDIBits(dc.Get(), bitmap, 0, static_cast<UINT>(height), pixels->data(), reinterpret_cast<BITMAPINFO*>(&info),
                   DIB_RGB_COLORS) == height;
}

}  // namespace

// Runs in stages, each returning its own failure: parse, load the library, open the archive, load
// the bitmap, read its pixels, write the file, and only then print the size.
int RunBitmap(const Arguments& arguments) {
  EntryCommandLine line;
  int exitCode = kExitSuccess;
  if (!ParseEntryCommandLine(L"bitmap", arguments, kHelp, L"--raw", &line, &exitCode)) return exitCode;
  // The shared parser accepts a missing -o, so this command has to insist on it itself.
  if (!line.hasOutput) return ReportUsage(L"bitmap", L"needs -o OUT.bmp");
  const std::wstring& path = line.archive;
  const std::wstring& entry = line.entry;
  const bool raw = line.switchGiven;

  // Declared before archive and bitmap so that it is destroyed after them: their closers call into
  // the DLL, which must still be loaded.
  Library library;
  std::wstring error;
  if (!library.Load(&error)) return ReportFailure(error);
  const Exports& exports = library.Get();
  const Archive archive = OpenArchive(exports, path, &error);
  if (!archive) return ReportFailure(error);
  LONG width = 0;
  LONG height = 0;
  const Bitmap bitmap = LoadBitmapEntry(exports, archive.get(), path, entry, !raw, &width, &height, &error);
  if (!bitmap) return ReportFailure(error);

  BITMAP description{};
  // The buffer and the row count come from the dimensions GDI holds for the bitmap, not from the
  // reported width and height, which may differ from them.
  if (GetObjectW(bitmap.get(), sizeof description, &description) == 0 || description.bmWidth <= 0 ||
      description.bmHeight <= 0) {
    return ReportFailure(L"cannot read the bitmap made from " + entry);
  }
  std::vector<std::uint16_t> pixels;
  int pitch = 0;
  if (!ReadPixels565(bitmap.get(), description.bmWidth, description.bmHeight, &pixels, &pitch)) {
    return ReportFailure(L"cannot read the pixels of the bitmap made from " + entry);
  }
  // A bitmap of an odd width has one column more than the file; the file's width is
  // what is written, so that OUT.bmp shows the picture and not the padding.
  const LONG reportedWidth = width < 0 ? -width : width;
  // With 5 reported and a bitmap 6 wide, 5 columns are written while pitch still steps over 6. A
  // reported width of zero, or one beyond the bitmap, falls back to the bitmap's own, so no row is
  // read past its end.
  const int outWidth = reportedWidth > 0 && reportedWidth < description.bmWidth ? reportedWidth : description.bmWidth;
  if (!WriteWholeFile(line.output, MakeBmp565(outWidth, description.bmHeight, pixels.data(), pitch), &error)) {
    return ReportFailure(error);
  }
  // The values are printed as reported, sign included.
  PrintOut(L"width " + std::to_wstring(width) + L" height " + std::to_wstring(height) + L"\n");
  return kExitSuccess;
}

}  // namespace zipgfx::tool
