// A C++ host of the installed zipgfx package, through the owners of zipgfx.hpp, as
// an application developer would write one: it opens host.zip, extracts README.TXT
// and compares it with readme.txt beside it, loads images/picture.bmp and draws it,
// draws images/top-down.bmp (a negative height) upright, and checks what the owners
// promise: names given as views that do not end in a NUL, a view with a NUL inside
// naming nothing, a path longer than the owners' copy on the stack, empty owners of
// size 0 for failures (one after UnzipFile reported a size), moves that leave an
// empty owner behind, and handles given back through CloseZipFile and CloseBitmap
// once an owner lets go. It prints one line per failed check and exits with 0 when
// all passed.
//
// Built without exceptions and run-time type information by MinGW g++ (CMake's
// find_package, pkg-config) and, without any C or C++ runtime, by clang for the
// -windows-msvc targets and lld-link (ZIPGFX_HOST_NO_CRT, msvc_host.sh).
#include <windows.h>
#include <zipgfx.hpp>

#include <string_view>
#include <utility>

#include "host_support.h"

namespace {

// Whether another program could open the file for writing now: not while an
// archive holds it, since archives share their file for reading only.
bool CanWrite(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

BYTE expected[4096];
DWORD expectedSize;

bool HoldsReadme(const zipgfx::Buffer& buffer) {
  if (!buffer || buffer.Size() != expectedSize || expectedSize == 0) return false;
  DWORD i = 0;
  for (const BYTE byte : buffer) {
    if (byte != expected[i]) return false;
    ++i;
  }
  return i == expectedSize;
}

void CheckArchiveAndBuffers() {
  expectedSize = ReadWholeFile(L"readme.txt", expected, sizeof expected);
  Check(!zipgfx::OpenArchive(L"no-such-archive.zip"), "OpenArchive of a missing file is empty");

  // Only the view's first eight characters name the file.
  zipgfx::Archive archive = zipgfx::OpenArchive(std::wstring_view(L"host.zip, and more", 8));
  Check(static_cast<bool>(archive), "OpenArchive of a view of host.zip that does not end in a NUL");
  Check(!CanWrite(L"host.zip"), "the open archive holds host.zip");

  zipgfx::Buffer readme = zipgfx::ExtractEntry(archive, L"README.TXT");
  Check(HoldsReadme(readme), "ExtractEntry(README.TXT) holds the bytes of readme.txt");
  Check(!zipgfx::ExtractEntry(archive, std::wstring_view(L"readme.txt\0.bak", 15)),
        "a name with a NUL inside names no entry, not the part before the NUL");
  const zipgfx::Buffer missing = zipgfx::ExtractEntry(archive, L"no-such-entry");
  Check(!missing && missing.Size() == 0 && missing.Data() == nullptr, "ExtractEntry of a missing entry is empty");

  // A stored entry whose data is shorter than its size: UnzipFile gives null and still
  // reports the size, which an empty Buffer does not keep.
  zipgfx::Archive cut = zipgfx::OpenArchive(L"short.zip");
  DWORD reported = 0;
  BYTE* none = UnzipFile(cut.Get(), L"short.txt", &reported);
  Check(cut && none == nullptr && reported == 100, "UnzipFile of the entry of short.zip gives null and size 100");
  CloseFile(none);
  const zipgfx::Buffer empty = zipgfx::ExtractEntry(cut, L"short.txt");
  Check(!empty && empty.Size() == 0 && empty.begin() == empty.end(),
        "ExtractEntry of an entry that fails after reporting its size is empty, of size 0");

  zipgfx::Buffer moved = std::move(readme);
  Check(!readme && readme.Size() == 0 && HoldsReadme(moved), "a moved Buffer leaves an empty one behind");

  archive = zipgfx::Archive();
  Check(!archive && CanWrite(L"host.zip"), "an Archive given an empty one has closed its archive");
  Check(HoldsReadme(moved), "the extracted bytes outlive their archive");
  Check(!zipgfx::ExtractEntry(archive, L"README.TXT"), "an empty Archive extracts nothing");
}

// host.zip again, as \\?\ and the full path of long/.../host.zip, which the SDK
// tests put in a folder of two 150-character names: the path is too long for the
// owners' copy on the stack.
void CheckLongPath() {
  static const wchar_t kFolder[] = L"long";
  static const wchar_t kNames[] = {L'a', L'b'};
  static const wchar_t kFile[] = L"\\host.zip";
  wchar_t relative[400];
  int length = 0;
  for (const wchar_t c : kFolder) relative[length++] = c;
  --length;  // the NUL
  for (const wchar_t name : kNames) {
    relative[length++] = L'\\';
    for (int i = 0; i < 150; ++i) relative[length++] = name;
  }
  for (const wchar_t c : kFile) relative[length++] = c;

  static wchar_t path[1024] = L"\\\\?\\";
  const DWORD full = GetFullPathNameW(relative, 1000, path + 4, nullptr);
  Check(full > 300 && full < 1000, "the long path of host.zip");
  const zipgfx::Archive archive = zipgfx::OpenArchive(std::wstring_view(path, full + 4));
  Check(static_cast<bool>(archive), "OpenArchive of a path longer than 259 characters");
}

void CheckBitmaps() {
  Target target;
  if (OpenTarget(&target)) {
    const RECT all{0, 0, kTargetWidth, kTargetHeight};
    GradientFillRect(target.dc, &all, RGB(0x33, 0x66, 0x99), RGB(0x33, 0x66, 0x99), 1);

    zipgfx::Archive archive = zipgfx::OpenArchive(L"host.zip");
    zipgfx::Bitmap picture = zipgfx::LoadBitmapEntry(archive, std::wstring_view(L"images/picture.bmp, and more", 18));
    const zipgfx::Bitmap text = zipgfx::LoadBitmapEntry(archive, L"readme.txt");
    const zipgfx::Bitmap topDown = zipgfx::LoadBitmapEntry(archive, L"images/top-down.bmp");
    archive.Reset();
    Check(picture && picture.Width() == 5 && picture.Height() == 3 && picture.EvenWidth() == 6,
          "LoadBitmapEntry(images/picture.bmp) is 5 x 3, 6 pixels wide");
    Check(!text && text.Get() == nullptr && text.Width() == 0, "LoadBitmapEntry of an entry that is no BMP is empty");

    // The whole bitmap at its even width is a plain copy: six columns from (2, 2),
    // the first pixel blue 0x7F, green 0x3F, red 0x1F to 5-6-5 precision.
    DrawImage(picture.Get(), target.dc, 2, 2, picture.EvenWidth(), picture.Height());
    Check(NearColour(target.pixels[2 * kTargetWidth + 2], 0x1F, 0x3F, 0x7F),
          "DrawImage puts the picture's first pixel at (2, 2), after its archive was closed");
    Check(!NearColour(target.pixels[2 * kTargetWidth + 7], 0x33, 0x66, 0x99) &&
              NearColour(target.pixels[2 * kTargetWidth + 8], 0x33, 0x66, 0x99),
          "DrawImage at EvenWidth() covers six columns");

    // A negative height drawn at AbsoluteHeight(): upright, the first stored row at
    // the bottom, and with DrawImageTransparent its top-left colour (red) left out.
    Check(topDown && topDown.Height() == -3 && topDown.AbsoluteHeight() == 3,
          "LoadBitmapEntry(images/top-down.bmp) has a height of -3 and an absolute height of 3");
    DrawImageTransparent(topDown.Get(), target.dc, 9, 2, topDown.EvenWidth(), topDown.AbsoluteHeight());
    Check(NearColour(target.pixels[4 * kTargetWidth + 9], 0x1F, 0x3F, 0x7F) &&
              NearColour(target.pixels[2 * kTargetWidth + 9], 0x33, 0x66, 0x99),
          "DrawImageTransparent at AbsoluteHeight() draws a negative-height bitmap upright");

    const HBITMAP handle = picture.Get();
    zipgfx::Bitmap kept = std::move(picture);
    Check(!picture && picture.Width() == 0 && kept.Get() == handle && kept.Width() == 5,
          "a moved Bitmap leaves an empty one behind");
    Check(GetObjectType(handle) == OBJ_BITMAP, "the bitmap lives while an owner holds it");
    kept = zipgfx::Bitmap();
    Check(GetObjectType(handle) == 0, "a Bitmap given an empty one has deleted its bitmap");
  }
  CloseTarget(&target);
}

}  // namespace

extern "C" int HostMain() {
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  CheckArchiveAndBuffers();
  CheckLongPath();
  CheckBitmaps();
  return Finish();
}

#ifndef ZIPGFX_HOST_NO_CRT
int main() { return HostMain(); }
#endif
