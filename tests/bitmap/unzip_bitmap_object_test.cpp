// UnzipBitmap on archive objects a host cannot hold: one whose Open failed and one
// already closed but not yet destroyed. Both must give null with zero sizes.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <array>
#include <string>

#include "bitmap/unzip_bmp.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// The tests hand an object straight to the export, which works only while a handle is the address
// of its CUnzipBmp.
HZIPARCHIVE HandleOf(zipgfx::CUnzipBmp* archive) { return reinterpret_cast<HZIPARCHIVE>(archive); }

// Both sizes start at 5, so the zeros prove that the call wrote them. GetBmpData must also be null
// after each refusal, so no entry from an earlier load survives.
void ExpectRefusedOnBothPaths(zipgfx::CUnzipBmp* archive, const char* label) {
  for (BOOL convert : {TRUE, FALSE}) {
    LONG width = 5, height = 5;
    EXPECT_EQ(UnzipBitmap(HandleOf(archive), L"a.bmp", &width, &height, convert), nullptr) << label;
    EXPECT_EQ(width, 0) << label;
    EXPECT_EQ(height, 0) << label;
    EXPECT_EQ(archive->GetBmpData(), nullptr) << label;
  }
}

TEST(UnzipBitmapOnObjects, ClosedArchiveGivesNull) {
  TempFile file(ZipBuilder().Add("a.bmp", Make565(2, 1, {{1, 2}})).Build());
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  LONG width = 0, height = 0;
  // Loading once before Close gives the archive an entry to keep; without it, the null GetBmpData
  // checked after closing would prove nothing.
  HBITMAP bitmap = UnzipBitmap(HandleOf(&archive), L"a.bmp", &width, &height, TRUE);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(CloseBitmap(bitmap));
  EXPECT_NE(archive.GetBmpData(), nullptr);  // the converted path keeps the entry
  archive.Close();
  ExpectRefusedOnBothPaths(&archive, "closed");
}

TEST(UnzipBitmapOnObjects, FailedArchiveGivesNull) {
  // The bytes begin with PK but hold no archive records, so Open fails and leaves the object in
  // its failed state.
  TempFile file(BytesOf("PK but no archive"));
  zipgfx::CUnzipBmp archive;
  ASSERT_FALSE(archive.Open(file.WidePath().c_str()));
  ExpectRefusedOnBothPaths(&archive, "failed");
}

TEST(UnzipBitmapOnObjects, RawPathReleasesTheKeptEntry) {
  // The second entry has height -1, which the raw path refuses, so the loop covers both a made
  // bitmap and a null result.
  TempFile file(ZipBuilder().Add("a.bmp", Make565(2, 1, {{1, 2}})).Add("b.bmp", Make565(2, -1, {{1, 2}})).Build());
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  for (const wchar_t* name : {L"a.bmp", L"b.bmp"}) {  // made, and refused
    LONG width = 0, height = 0;
    HBITMAP bitmap = UnzipBitmap(HandleOf(&archive), name, &width, &height, FALSE);
    if (bitmap != nullptr) CloseBitmap(bitmap);
    EXPECT_EQ(archive.GetBmpData(), nullptr);
  }
}

// The inflate buffer is kept for the next deflated entry, so the converted path keeps
// its entry; one that needed more than the bound is released with the buffer once its
// bitmap is made, and a later entry is kept again.
TEST(UnzipBitmapOnObjects, AnInflateBufferAboveItsBoundGoesAfterTheLoad) {
  BmpSpec large;
  large.width = 2900;
  large.height = 2900;
  large.compression = 3;
  large.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
  large.rows = Bytes(std::size_t{2900} * 2900 * 2, 0x42);
  const Bytes largeBmp = MakeBmp(large);
  ASSERT_GT(largeBmp.size(), zipgfx::kKeptInflateBufferBound);
  TempFile file(ZipBuilder().Add("small.bmp", Make565(2, 1, {{1, 2}}), 8).Add("large.bmp", largeBmp, 8).Build());
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  for (const wchar_t* name : {L"small.bmp", L"large.bmp", L"small.bmp"}) {
    LONG width = 0, height = 0;
    HBITMAP bitmap = UnzipBitmap(HandleOf(&archive), name, &width, &height, TRUE);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(CloseBitmap(bitmap));
    const bool large = std::wstring(name) == L"large.bmp";
    EXPECT_EQ(archive.GetBmpData() == nullptr, large) << (large ? "released" : "kept");
  }
}

}  // namespace
