// CUnzip itself: what the exports do not show, the bucket count and Close.
#include <gtest/gtest.h>

#include "bitmap/unzip_bmp.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// The entry names differ, so the tests can expect the name index to count as many names as there
// are entries.
Bytes ArchiveOf(int entries) {
  ZipBuilder builder;
  for (int i = 0; i < entries; ++i) builder.Add("entry" + std::to_string(i), BytesOf("x"));
  return builder.Build();
}

TEST(CUnzip, BucketCountIsTheEntryCountTimesOnePointTwo) {
  struct Case {
    // The product is cut to a whole number: 1 entry gives 1.2 and so 1 bucket, while 5 entries
    // give exactly 6.
    int entries;
    std::uint32_t buckets;
  } const kCases[] = {{1, 1}, {5, 6}, {10, 12}, {100, 120}};
  for (const Case& c : kCases) {
    TempFile file(ArchiveOf(c.entries));
    zipgfx::CUnzipBmp archive;
    ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
    EXPECT_EQ(archive.GetNameIndex().BucketCount(), c.buckets) << c.entries;
    EXPECT_EQ(archive.GetNameIndex().Count(), static_cast<std::size_t>(c.entries));
  }
}

TEST(CUnzip, BucketCountFor65535Entries) {
  TempFile file(ArchiveOf(65535));
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  // 65535 * 1.2 is exactly 78642, which no longer fits 16 bits, although the entry count itself
  // just does.
  EXPECT_EQ(archive.GetNameIndex().BucketCount(), 78642u);
  EXPECT_EQ(archive.GetNameIndex().Count(), 65535u);
}

TEST(CUnzip, BucketCountFor70000EntriesOfAZip64Archive) {
  ZipBuilder builder;
  for (int i = 0; i < 70000; ++i) builder.Add("entry" + std::to_string(i), BytesOf("x"));
  // 70000 does not fit the 16-bit count of the plain end record. Cut to 16 bits it would be 4464,
  // which would give 5356 buckets instead of 84000.
  TempFile file(builder.SetZip64End({}).Build());
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  EXPECT_EQ(archive.GetNameIndex().BucketCount(), 84000u);
  EXPECT_EQ(archive.GetNameIndex().Count(), 70000u);
}

TEST(CUnzip, CloseTwiceDoesNothingTheSecondTime) {
  TempFile file(ArchiveOf(2));
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  archive.Close();
  archive.Close();
  // Starts at a value other than 0, so that the check below proves that a failed ExtractFile sets
  // the size to 0.
  DWORD size = 9;
  EXPECT_EQ(archive.ExtractFile(ToWide("entry0").c_str(), &size), nullptr);  // no view any more
  EXPECT_EQ(size, 0u);
  // Close leaves the archive state as Open filled it in, so this flag does not tell whether the
  // archive is still open.
  EXPECT_EQ(archive.GetArchiveState().directoryReady, 1);
}

TEST(CUnzip, RecordsTheEndRecordFieldsAndThePrefix) {
  TempFile file(ZipBuilder().SetPrefix(Bytes(100, 'p'), false).Add("a", BytesOf("x")).SetComment("hi").Build());
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  const zipgfx::ARCHIVE_STATE& state = archive.GetArchiveState();
  EXPECT_EQ(state.entriesOnDisk, 1);
  EXPECT_EQ(state.commentLength, 2);
  // A local header of 30 bytes, a name of 1 and data of 1. The 100 prefix bytes are not in the
  // stored offset: it is 32, not 132.
  EXPECT_EQ(state.directoryOffset, 30u + 1 + 1);
  EXPECT_EQ(state.directorySize, 46u + 1);
  EXPECT_EQ(state.prefix, 100u);
  EXPECT_EQ(state.entryCount, 1u);
}

// With a ZIP64 end record its values count, and the prefix is what stands before the
// archive, without the 76 bytes of the ZIP64 end record and locator.
TEST(CUnzip, RecordsTheZip64EndRecordFieldsAndThePrefix) {
  TempFile file(ZipBuilder()
                    .SetPrefix(Bytes(100, 'p'), false)
                    .Add("a", BytesOf("x"))
                    .Add("b", BytesOf("y"))
                    .SetZip64End({true, true, true, false})
                    .Build());
  zipgfx::CUnzipBmp archive;
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  const zipgfx::ARCHIVE_STATE& state = archive.GetArchiveState();
  // The 16-bit field keeps its marker value, so the real number of entries has to be taken from
  // entryCount.
  EXPECT_EQ(state.entriesOnDisk, 0xFFFF) << "as the end record has it";
  EXPECT_EQ(state.entryCount, 2u);
  EXPECT_EQ(state.directoryOffset, 2 * (30u + 1 + 1));
  EXPECT_EQ(state.directorySize, 2 * (46u + 1));
  EXPECT_EQ(state.prefix, 100u);
}

}  // namespace
