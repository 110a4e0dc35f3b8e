// Archives whose headers lie (the table of lying_archives.cpp): each must give the
// null result (or not open), never read outside the file (the native build checks
// that with AddressSanitizer; the fuzz target of the archive goes further), and leave
// the archive usable for its other entry, asking again giving the same result. The
// check that refuses each is asserted by refusal_reasons_test.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <optional>
#include <string>

#include "archive/lying_archives.h"
#include "support/archive_handle.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// Without a lie both entries extract, so that the rows fail for their lie alone.
TEST(BadArchives, TheHonestArchiveExtracts) {
  for (Start start :
       {Start::kPlain, Start::kPrefixed, Start::kZip64End, Start::kZip64Fields, Start::kPrefixedZip64End}) {
    for (std::uint16_t method : {0, 8}) {
      const std::string what =
          "start " + std::to_string(static_cast<int>(start)) + ", method " + std::to_string(method);
      TempFile file(MakeArchive(method, start).bytes);
      ArchiveHandle handle(file.WidePath());
      ASSERT_TRUE(handle.IsOpen()) << what;
      std::optional<Bytes> victim = handle.Extract(kVictimName);
      EXPECT_TRUE(victim && *victim == VictimData()) << what;
      std::optional<Bytes> good = handle.Extract(kGoodName);
      EXPECT_TRUE(good && *good == GoodData()) << what;
    }
  }
}

TEST(BadArchives, EveryLyingFieldGivesNullAndLeavesTheArchiveUsable) {
  for (const LyingArchive& lying : LyingArchives()) {
    const LyingArchiveRow& row = *lying.row;
    const std::string& what = lying.what;
    TempFile file(lying.bytes);
    HZIPARCHIVE archive = OpenZipFile(file.WidePath().c_str());
    EXPECT_EQ(archive != nullptr, row.opens) << what;
    if (archive == nullptr) continue;
    // Twice each, so that an entry a failure left open is released by the next one.
    for (int round = 0; round < 2; ++round) {
      DWORD size = 0;
      BYTE* victim = UnzipFile(archive, ToWide(kVictimName).c_str(), &size);
      EXPECT_EQ(victim != nullptr, row.victimExtracts) << what << ", round " << round;
      if (row.victimSize) {
        EXPECT_EQ(size, *row.victimSize) << what << ", round " << round;
      }
      if (victim != nullptr) {
        EXPECT_TRUE(Bytes(victim, victim + size) == (row.victimEmpty ? Bytes() : VictimData())) << what;
      }
      CloseFile(victim);
      BYTE* good = UnzipFile(archive, ToWide(kGoodName).c_str(), &size);
      EXPECT_EQ(good != nullptr, row.goodExtracts) << what << ", round " << round;
      if (good != nullptr) {
        EXPECT_TRUE(Bytes(good, good + size) == GoodData()) << what;
      }
      CloseFile(good);
    }
    CloseZipFile(archive);
  }
}

// A lying size on the first entry: its data would reach past the end of the file,
// but the entries after it keep the first read inside the file, so only the check of
// the declared data against the file's end refuses it (before anything is read).
TEST(BadArchives, AnEntryWhoseDataWouldPassTheEndIsRefusedWhereverItLies) {
  ZipLayout layout;
  // The 20000 bytes of the second entry keep the end of the file well away from the five bytes of
  // the first, so a first read for that entry stays inside the file.
  Bytes bytes = ZipBuilder().Add("first.txt", BytesOf("hello")).Add("second.bin", MakeNoise(20000, 4)).Build(&layout);
  // The same size goes into both headers, so that a mismatch between them cannot be what refuses
  // the entry. The value is below 0xFFFFFFFF and so does not ask for a ZIP64 field either.
  Patch32(&bytes, layout.localHeaderOffsets[0] + kLocalCompressed, 0xFFFFFF00u);
  Patch32(&bytes, layout.centralHeaderOffsets[0] + kCentralCompressed, 0xFFFFFF00u);
  TempFile file(bytes);
  ArchiveHandle archive(file);
  ASSERT_TRUE(archive.IsOpen());
  // Starts at a value the call would not produce by chance, so that the 0 expected below proves
  // that UnzipFile wrote it.
  DWORD size = 77;
  BYTE* first = UnzipFile(archive.Get(), ToWide("first.txt").c_str(), &size);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(size, 0u) << "a header failure leaves size 0";
  CloseFile(first);
  // The refusal must concern the first entry alone: the same handle still has to deliver the
  // second one, compared with noise made again from the same arguments.
  EXPECT_EQ(archive.Extract("second.bin"), MakeNoise(20000, 4));
}

}  // namespace
