// The DLL as a host sees it: loaded by name, its sixteen exports resolved by their
// plain names and called through WINAPI pointers.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <string>

#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// Each test loads the DLL afresh and frees it afterwards, so an address from Resolve is good only
// within that test. A failed load is fatal in SetUp, which makes gtest skip the test body.
class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"zipgfx.dll");
    ASSERT_NE(module_, nullptr) << "LoadLibraryW failed: " << GetLastError();
  }
  void TearDown() override {
    // gtest calls TearDown even after a fatal failure in SetUp, so the module may still be null
    // here.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Function is a function type such as decltype(OpenZipFile), so the parameters and calling
  // convention come from the header. A name that is not exported gives null, and calling that
  // would crash.
  template <typename Function>
  Function* Resolve(const char* name) {
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // pointer types.
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  HMODULE module_ = nullptr;
};

TEST_F(LoadedLibrary, ExportsAllSixteenPlainNames) {
  const char* const kNames[] = {"OpenZipFile",
                                "CloseZipFile",
                                "UnzipFile",
                                "CloseFile",
                                "UnzipBitmap",
                                "CloseBitmap",
                                "DrawImage",
                                "DrawImageTransparent",
                                "DrawImageTransparentEx",
                                "DrawImage2",
                                "DrawImageTransparent2",
                                "DrawImageTransparentEx2",
                                "DrawImageWithClip",
                                "DrawImageTransparentWithClip",
                                "DrawImageTransparentExWithClip",
                                "GradientFillRect"};
  for (const char* name : kNames) {
    // A non-fatal check, so one run reports every missing name.
    EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  }
}

TEST_F(LoadedLibrary, ArchiveRoundTripThroughResolvedPointers) {
  auto* openZipFile = Resolve<decltype(OpenZipFile)>("OpenZipFile");
  auto* unzipFile = Resolve<decltype(UnzipFile)>("UnzipFile");
  auto* closeFile = Resolve<decltype(CloseFile)>("CloseFile");
  auto* closeZipFile = Resolve<decltype(CloseZipFile)>("CloseZipFile");
  // Fatal, because the calls below go through these pointers.
  ASSERT_TRUE(openZipFile && unzipFile && closeFile && closeZipFile);

  const Bytes text = MakeText(5000);
  TempFile file(ZipBuilder().Add("Docs/Readme.txt", text, 8).Build());
  HZIPARCHIVE archive = openZipFile(file.WidePath().c_str());
  ASSERT_NE(archive, nullptr);
  // Differs from the real length of 5000, so the size check proves that the call wrote it.
  DWORD size = 12345;
  // The entry was added as Docs/Readme.txt, so finding it here needs a lookup that ignores case.
  BYTE* buffer = unzipFile(archive, L"docs/README.TXT", &size);
  closeZipFile(archive);
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(size, text.size());
  EXPECT_EQ(Bytes(buffer, buffer + size), text);  // still valid after CloseZipFile
  closeFile(buffer);
}

TEST_F(LoadedLibrary, NullArgumentsGiveNullResults) {
  // The outputs start nonzero here and below, so a zero afterwards shows that the failing call
  // cleared them.
  DWORD size = 7;
  EXPECT_EQ(Resolve<decltype(OpenZipFile)>("OpenZipFile")(nullptr), nullptr);
  EXPECT_EQ(Resolve<decltype(UnzipFile)>("UnzipFile")(nullptr, L"a", &size), nullptr);
  EXPECT_EQ(size, 0u);
  // No result is compared for this call or the next: they only have to return without crashing.
  Resolve<decltype(CloseZipFile)>("CloseZipFile")(nullptr);
  Resolve<decltype(CloseFile)>("CloseFile")(nullptr);
  LONG width = 5, height = 5;
  EXPECT_EQ(Resolve<decltype(UnzipBitmap)>("UnzipBitmap")(nullptr, L"a.bmp", &width, &height, TRUE), nullptr);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(Resolve<decltype(CloseBitmap)>("CloseBitmap")(nullptr));
  Resolve<decltype(GradientFillRect)>("GradientFillRect")(nullptr, nullptr, 0, 0, 1);
}

TEST_F(LoadedLibrary, CarriesAVersionResource) {
  wchar_t path[MAX_PATH];
  // Asks for the path of the module actually loaded, so the resource is read from that same DLL.
  ASSERT_GT(GetModuleFileNameW(module_, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));
  // Will point into data, which must therefore outlive it.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length));
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  // The high word holds the major version, so 1.0 and 1.7 both pass.
  EXPECT_EQ(HIWORD(info->dwFileVersionMS), 1u);
}

}  // namespace
