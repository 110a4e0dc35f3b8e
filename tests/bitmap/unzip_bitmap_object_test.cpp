// UnzipBitmap on archive objects a host cannot hold: one whose Open failed and one
// already closed but not yet destroyed. Both must give null with zero sizes.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include "bitmap/unzip_bmp.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

HZIPARCHIVE HandleOf(zipgfx::CUnzipBmp* archive) { return reinterpret_cast<HZIPARCHIVE>(archive); }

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
  HBITMAP bitmap = UnzipBitmap(HandleOf(&archive), L"a.bmp", &width, &height, TRUE);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(CloseBitmap(bitmap));
  EXPECT_NE(archive.GetBmpData(), nullptr);  // the converted path keeps the entry
  archive.Close();
  ExpectRefusedOnBothPaths(&archive, "closed");
}

TEST(UnzipBitmapOnObjects, FailedArchiveGivesNull) {
  TempFile file(BytesOf("PK but no archive"));
  zipgfx::CUnzipBmp archive;
  ASSERT_FALSE(archive.Open(file.WidePath().c_str()));
  ExpectRefusedOnBothPaths(&archive, "failed");
}

TEST(UnzipBitmapOnObjects, RawPathReleasesTheKeptEntry) {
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

}  // namespace
