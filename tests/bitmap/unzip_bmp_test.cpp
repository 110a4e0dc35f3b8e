// CUnzipBmp's own operations: the kept entry, its release, and the pixel rows it
// hands over, on open, failed and closed archives.
#include <gtest/gtest.h>

#include "bitmap/unzip_bmp.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

Bytes ToolBitmap(const char* name) { return ReadFileBytes(FixturePath(std::string("bitmap/") + name)); }

// Each test gets its own archive, built and opened in SetUp. Members are destroyed in reverse
// order of declaration, so archive_ goes before the TempFile it was opened from; keep file_
// declared first.
class KeptBmp : public ::testing::Test {
 protected:
  void SetUp() override {
    BmpSpec eightBit;
    eightBit.width = 4;
    eightBit.bitCount = 8;
    // 256 colour table entries of 4 bytes make 1024, and the last 4 bytes are one row of four
    // 8-bit pixels.
    eightBit.rows = Bytes(1024 + 4, 0);
    // A 124-byte header whose bfOffBits is the entry's length: rows would begin at
    // the end.
    BmpSpec atEnd;
    atEnd.width = 2;
    atEnd.compression = 3;
    atEnd.infoSize = 124;
    atEnd.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
    ZipBuilder builder;
    builder.Add("im565.bmp", ToolBitmap("im_rgb565_5x3.bmp"), 8)
        .Add("pil24.bmp", ToolBitmap("pil_rgb24_5x3.bmp"))
        .Add("masked.bmp", Make565(2, 1, {{1, 2}}))
        .Add("eight.bmp", MakeBmp(eightBit))
        .Add("at-end.bmp", MakeBmp(atEnd))
        .Add("text.bmp", BytesOf("not a bitmap, but long enough to hold a whole BMP header of 54 bytes"))
        .Add("short.bmp", BytesOf("BM too short"));
    file_ = std::make_unique<TempFile>(builder.Build());
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an open
    // archive.
    ASSERT_TRUE(archive_.Open(file_->WidePath().c_str()));
  }

  std::unique_ptr<TempFile> file_;
  zipgfx::CUnzipBmp archive_;
};

TEST_F(KeptBmp, LoadKeepsTheEntryAndReportsItsSize) {
  LONG width = 0, height = 0;
  // The entry was added as im565.bmp, so this load also shows that the lookup ignores case.
  ASSERT_TRUE(archive_.LoadBmp(ToWide("IM565.BMP").c_str(), &width, &height));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  const Bytes expected = ToolBitmap("im_rgb565_5x3.bmp");
  // Must stay fatal: the next check does pointer arithmetic on this result and reads through it.
  ASSERT_NE(archive_.GetBmpData(), nullptr);
  EXPECT_EQ(Bytes(archive_.GetBmpData(), archive_.GetBmpData() + expected.size()), expected);
  EXPECT_EQ(archive_.KeptEntry().Size(), expected.size());
  archive_.FreeBmp();
  EXPECT_EQ(archive_.GetBmpData(), nullptr);
  EXPECT_EQ(archive_.KeptEntry().Size(), 0u);
  archive_.FreeBmp();  // nothing kept: nothing happens
}

TEST_F(KeptBmp, BitsPointAtTheFirstRowOfDataThatCanBeHandedOver) {
  struct Case {
    const char* name;
    // Counted from the start of the kept file: 54 is the 14-byte file header plus a 40-byte info
    // header, and 66 adds three 4-byte masks.
    std::ptrdiff_t offset;  // -1: null
  } const kCases[] = {{"im565.bmp", 138}, {"pil24.bmp", 54}, {"masked.bmp", 66}, {"eight.bmp", -1}, {"at-end.bmp", -1}};
  for (const Case& c : kCases) {
    LONG width = 0, height = 0;
    ASSERT_TRUE(archive_.LoadBmp(ToWide(c.name).c_str(), &width, &height));
    // The load has succeeded for these entries too, so a null here means only that the rows cannot
    // be handed over as stored.
    if (c.offset < 0) {
      EXPECT_EQ(archive_.GetBmpBits(), nullptr) << c.name;
    } else {
      EXPECT_EQ(archive_.GetBmpBits(), archive_.GetBmpData() + c.offset) << c.name;
    }
  }
}

TEST_F(KeptBmp, RefusedEntriesReportNoSizeAndANonBitmapStaysKept) {
  struct Case {
    const char* name;
    // The first two entries are found but fail as bitmaps, one by its content and one by its
    // length. The missing one comes last, so its null also shows that short.bmp was released.
    bool kept;
  } const kCases[] = {{"text.bmp", true}, {"short.bmp", true}, {"missing.bmp", false}};
  for (const Case& c : kCases) {
    // Nonzero on purpose, so that the zeros below can only come from the failed load.
    LONG width = 9, height = 9;
    EXPECT_FALSE(archive_.LoadBmp(ToWide(c.name).c_str(), &width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(archive_.GetBmpData() != nullptr, c.kept);
    EXPECT_EQ(archive_.GetBmpBits(), nullptr);
  }
}

TEST_F(KeptBmp, EachLoadReleasesThePreviousEntry) {
  LONG width = 0, height = 0;
  ASSERT_TRUE(archive_.LoadBmp(ToWide("im565.bmp").c_str(), &width, &height));
  ASSERT_TRUE(archive_.LoadBmp(ToWide("masked.bmp").c_str(), &width, &height));
  EXPECT_EQ(width, 2);
  // 66 bytes before the rows plus two 16-bit pixels, 70 in all.
  EXPECT_EQ(archive_.KeptEntry().Size(), Make565(2, 1, {{1, 2}}).size());
  // A load that finds nothing still drops masked.bmp, so a pointer from an earlier GetBmpData must
  // not be used after any later load.
  EXPECT_FALSE(archive_.LoadBmp(ToWide("missing.bmp").c_str(), &width, &height));
  EXPECT_EQ(archive_.GetBmpData(), nullptr);
}

TEST_F(KeptBmp, ClosedArchiveLoadsNothingAndHandsNothingOver) {
  LONG width = 0, height = 0;
  ASSERT_TRUE(archive_.LoadBmp(ToWide("im565.bmp").c_str(), &width, &height));
  archive_.Close();
  EXPECT_EQ(archive_.GetBmpBits(), nullptr);  // the kept entry, but no archive
  width = height = 7;
  EXPECT_FALSE(archive_.LoadBmp(ToWide("im565.bmp").c_str(), &width, &height));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  // The refused load has also released the entry that was kept when the archive closed.
  EXPECT_EQ(archive_.GetBmpData(), nullptr);
}

TEST(CUnzipBmp, FailedOpenLoadsNothing) {
  TempFile file(BytesOf("this is no archive"));
  zipgfx::CUnzipBmp archive;
  ASSERT_FALSE(archive.Open(file.WidePath().c_str()));
  LONG width = 3, height = 3;
  EXPECT_FALSE(archive.LoadBmp(ToWide("a.bmp").c_str(), &width, &height));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(archive.GetBmpData(), nullptr);
  EXPECT_EQ(archive.GetBmpBits(), nullptr);
}

}  // namespace
