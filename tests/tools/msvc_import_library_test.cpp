// A host linked against zipgfx.lib, the import library made for Microsoft's linker,
// instead of libzipgfx.dll.a: the WINAPI names it refers to (OpenZipFile@4 and so
// on in 32-bit code) must bind to the DLL's plain exports when it loads.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <string>

#include "sample/sample_content.h"

namespace {

namespace sample = zipgfx::sample;

TEST(MsvcImportLibrary, CallsReachTheDllsPlainExports) {
  EXPECT_NE(GetModuleHandleW(L"zipgfx.dll"), nullptr) << "the program should have loaded zipgfx.dll at start";
  EXPECT_EQ(OpenZipFile(L"tmp\\no-such-archive.zip"), nullptr);

  HZIPARCHIVE archive = OpenZipFile(L"zipgfx-sample.zip");
  ASSERT_NE(archive, nullptr);
  DWORD size = 0;
  BYTE* readme = UnzipFile(archive, L"README.TXT", &size);
  LONG width = 0, height = 0;
  HBITMAP badge = UnzipBitmap(archive, L"images/badge.bmp", &width, &height, TRUE);
  CloseZipFile(archive);
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(readme), size), sample::ReadmeText());
  CloseFile(readme);
  if (badge != nullptr) {
    EXPECT_EQ(width, sample::kBadgeWidth);
    EXPECT_EQ(height, sample::kBadgeHeight);
    EXPECT_TRUE(CloseBitmap(badge));
  }
  RECT nothing{0, 0, 0, 0};
  GradientFillRect(nullptr, &nothing, 0, 0, 1);  // resolves; a null target paints nothing
}

}  // namespace
