/* A host of the installed zipgfx package, written as an application developer would
 * write one: it opens host.zip, checks that the entry README.TXT (stored as
 * readme.txt, deflated) holds exactly the bytes of the file readme.txt beside it,
 * loads images/picture.bmp, fills a target with GradientFillRect and draws the
 * picture onto it with DrawImage. It prints one line per failed check and exits
 * with 0 when every check passed.
 *
 * The same source is built by a MinGW toolchain (CMake's find_package, pkg-config)
 * and, without any C runtime, by clang for the -windows-msvc targets and lld-link;
 * there ZIPGFX_HOST_NO_CRT is defined and HostMain is the entry point. */
#include <windows.h>
#include <zipgfx.h>

static HANDLE output;
static int failures;

static DWORD Length(const char* text) {
  DWORD length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

static void Check(int passed, const char* what) {
  DWORD written;
  if (passed) return;
  ++failures;
  WriteFile(output, "host: failed: ", 14, &written, NULL);
  WriteFile(output, what, Length(what), &written, NULL);
  WriteFile(output, "\r\n", 2, &written, NULL);
}

/* The bytes of a file, read with kernel32 alone; 0 when it cannot be read whole. */
static DWORD ReadWholeFile(LPCWSTR path, BYTE* buffer, DWORD capacity) {
  DWORD size, read = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  size = GetFileSize(file, NULL);
  if (size > capacity || !ReadFile(file, buffer, size, &read, NULL) || read != size) read = 0;
  CloseHandle(file);
  return read;
}

static int Near(int actual, int expected) { return actual - expected <= 8 && expected - actual <= 8; }

enum { kTargetWidth = 16, kTargetHeight = 8 };

static void CheckArchive(void) {
  static BYTE expected[4096];
  DWORD expectedSize = ReadWholeFile(L"readme.txt", expected, sizeof expected);
  DWORD size = 0, i;
  HZIPARCHIVE archive;
  BYTE* entry;

  Check(OpenZipFile(L"no-such-archive.zip") == NULL, "OpenZipFile of a missing file returns null");
  archive = OpenZipFile(L"host.zip");
  Check(archive != NULL, "OpenZipFile(host.zip)");
  if (archive == NULL) return;
  entry = UnzipFile(archive, L"README.TXT", &size);
  Check(entry != NULL, "UnzipFile(README.TXT) finds readme.txt");
  Check(expectedSize > 0 && size == expectedSize, "the entry has the size of readme.txt");
  if (entry != NULL && size == expectedSize) {
    for (i = 0; i < size && entry[i] == expected[i]; ++i) {
    }
    Check(i == size, "the entry holds the bytes of readme.txt");
  }
  CloseFile(entry);
  CloseZipFile(archive);
}

static void CheckDrawing(void) {
  /* A 32-bit top-down DIB section as the target; its pixels are read back directly. */
  BITMAPINFO description;
  DWORD* pixels = NULL;
  HDC target = CreateCompatibleDC(NULL);
  HBITMAP surface, picture;
  HGDIOBJ previous;
  HZIPARCHIVE archive;
  LONG width = 0, height = 0;
  RECT all;
  DWORD drawn;

  description.bmiHeader.biSize = sizeof description.bmiHeader;
  description.bmiHeader.biWidth = kTargetWidth;
  description.bmiHeader.biHeight = -kTargetHeight;
  description.bmiHeader.biPlanes = 1;
  description.bmiHeader.biBitCount = 32;
  description.bmiHeader.biCompression = BI_RGB;
  description.bmiHeader.biSizeImage = 0;
  description.bmiHeader.biXPelsPerMeter = 0;
  description.bmiHeader.biYPelsPerMeter = 0;
  description.bmiHeader.biClrUsed = 0;
  description.bmiHeader.biClrImportant = 0;
  surface = CreateDIBSection(target, &description, DIB_RGB_COLORS, (void**)&pixels, NULL, 0);
  Check(target != NULL && surface != NULL && pixels != NULL, "a target DIB section");
  if (target == NULL || surface == NULL || pixels == NULL) return;
  previous = SelectObject(target, surface);

  /* Type 1 with two equal colours paints the whole rectangle in that colour. */
  all.left = 0;
  all.top = 0;
  all.right = kTargetWidth;
  all.bottom = kTargetHeight;
  GradientFillRect(target, &all, RGB(0x33, 0x66, 0x99), RGB(0x33, 0x66, 0x99), 1);
  Check(Near((pixels[0] >> 16) & 0xFF, 0x33) && Near((pixels[0] >> 8) & 0xFF, 0x66) && Near(pixels[0] & 0xFF, 0x99),
        "GradientFillRect paints the target");

  /* The picture's first stored row is its top row; its first pixel is
   * blue 0x7F, green 0x3F, red 0x1F, kept to 5-6-5 precision. */
  archive = OpenZipFile(L"host.zip");
  picture = archive != NULL ? UnzipBitmap(archive, L"images/picture.bmp", &width, &height, TRUE) : NULL;
  CloseZipFile(archive);
  Check(picture != NULL && width == 5 && height == 3, "UnzipBitmap(images/picture.bmp) is 5 x 3");
  if (picture != NULL) {
    DrawImage(picture, target, 2, 2, width, height);
    drawn = pixels[2 * kTargetWidth + 2];
    Check(Near((drawn >> 16) & 0xFF, 0x1F) && Near((drawn >> 8) & 0xFF, 0x3F) && Near(drawn & 0xFF, 0x7F),
          "DrawImage puts the picture's first pixel at (2, 2)");
    Check(Near((pixels[0] >> 8) & 0xFF, 0x66), "DrawImage leaves the rest of the target");
    Check(CloseBitmap(picture), "CloseBitmap");
  }
  SelectObject(target, previous);
  DeleteObject(surface);
  DeleteDC(target);
}

int HostMain(void) {
  DWORD written;
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  CheckArchive();
  CheckDrawing();
  if (failures == 0) WriteFile(output, "host: all checks passed\r\n", 25, &written, NULL);
#ifdef ZIPGFX_HOST_NO_CRT
  ExitProcess(failures == 0 ? 0 : 1);
#endif
  return failures == 0 ? 0 : 1;
}

#ifndef ZIPGFX_HOST_NO_CRT
int main(void) { return HostMain(); }
#endif
