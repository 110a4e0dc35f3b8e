/* A host of the installed zipgfx package, written as an application developer would
 * write one: it opens host.zip, checks that the entry README.TXT (stored as
 * readme.txt, deflated) holds exactly the bytes of the file readme.txt beside it,
 * loads images/picture.bmp, fills a target with GradientFillRect and draws the
 * picture onto it with DrawImage. It prints one line per failed check and exits
 * with 0 when every check passed.
 *
 * The same source is built by a MinGW toolchain (CMake's find_package, pkg-config)
 * and, without any C runtime, by clang for the -windows-msvc targets and lld-link;
 * there ZIPGFX_HOST_NO_CRT is defined and HostMain is the entry point. host.cpp is
 * its C++ counterpart, through zipgfx.hpp. */
#include <windows.h>
#include <zipgfx.h>

#include "host_support.h"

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
  Target target;
  HBITMAP picture;
  HZIPARCHIVE archive;
  LONG width = 0, height = 0;
  RECT all;

  if (OpenTarget(&target)) {
    /* Type 1 with two equal colours paints the whole rectangle in that colour. */
    all.left = 0;
    all.top = 0;
    all.right = kTargetWidth;
    all.bottom = kTargetHeight;
    GradientFillRect(target.dc, &all, RGB(0x33, 0x66, 0x99), RGB(0x33, 0x66, 0x99), 1);
    Check(NearColour(target.pixels[0], 0x33, 0x66, 0x99), "GradientFillRect paints the target");

    /* The picture's first stored row is its top row; its first pixel is
     * blue 0x7F, green 0x3F, red 0x1F, kept to 5-6-5 precision. The bitmap is
     * (width + 1) & ~1 pixels wide: drawn at that width it is a plain copy, with
     * the padding column of its odd width in column 2 + 5. */
    archive = OpenZipFile(L"host.zip");
    picture = archive != NULL ? UnzipBitmap(archive, L"images/picture.bmp", &width, &height, TRUE) : NULL;
    CloseZipFile(archive);
    Check(picture != NULL && width == 5 && height == 3, "UnzipBitmap(images/picture.bmp) is 5 x 3");
    if (picture != NULL) {
      DrawImage(picture, target.dc, 2, 2, (width + 1) & ~1, height);
      Check(NearColour(target.pixels[2 * kTargetWidth + 2], 0x1F, 0x3F, 0x7F),
            "DrawImage puts the picture's first pixel at (2, 2)");
      Check(!NearColour(target.pixels[2 * kTargetWidth + 7], 0x33, 0x66, 0x99) &&
                NearColour(target.pixels[2 * kTargetWidth + 8], 0x33, 0x66, 0x99),
            "DrawImage at the even width covers six columns");
      Check(NearColour(target.pixels[0], 0x33, 0x66, 0x99), "DrawImage leaves the rest of the target");
      Check(CloseBitmap(picture), "CloseBitmap");
    }
  }
  CloseTarget(&target);
}

int HostMain(void) {
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  CheckArchive();
  CheckDrawing();
  return Finish();
}

#ifndef ZIPGFX_HOST_NO_CRT
int main(void) { return HostMain(); }
#endif
