// Which check refuses what: every lying archive of the table says so, and the archive
// object keeps that reason while the exports give only their null results. Also the
// walk's account of each central header, which the check command reports, and the
// names of the reasons, which scripts compare.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "archive/lying_archives.h"
#include "archive/unzip.h"
#include "bitmap/unzip_bmp.h"
#include "support/check_printers.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;
using zipgfx::CUnzipBmp;
using zipgfx::ExtractCheck;
using zipgfx::IndexCheck;
using zipgfx::OpenCheck;

TEST(RefusalReasons, EveryLyingArchiveIsRefusedByItsOwnCheck) {
  for (const LyingArchive& lying : LyingArchives()) {
    TempFile file(lying.bytes);
    CUnzipBmp archive;
    const bool opened = archive.Open(file.WidePath().c_str()) != 0;
    EXPECT_EQ(archive.GetOpenCheck(), lying.why.open) << lying.what;
    EXPECT_EQ(opened, lying.why.open == OpenCheck::kOk) << lying.what;
    if (!opened) continue;
    if (lying.why.index != IndexCheck::kIndexed) {
      EXPECT_EQ(archive.GetLastIndexCheck(), lying.why.index) << lying.what;
      EXPECT_GE(archive.GetSkippedHeaderCount(), 1u) << lying.what;
    }
    for (int round = 0; round < 2; ++round) {
      DWORD size = 0;
      BYTE* victim = archive.ExtractFile(ToWide(kVictimName).c_str(), &size);
      EXPECT_EQ(archive.GetExtractCheck(), lying.why.extract) << lying.what << ", round " << round;
      EXPECT_EQ(victim != nullptr, lying.why.extract == ExtractCheck::kOk) << lying.what;
      delete[] victim;
    }
    if (lying.row->goodExtracts) {
      DWORD size = 0;
      BYTE* good = archive.ExtractFile(ToWide(kGoodName).c_str(), &size);
      EXPECT_EQ(archive.GetExtractCheck(), ExtractCheck::kOk) << lying.what << ": a success clears the reason";
      delete[] good;
    }
  }
}

TEST(RefusalReasons, OpenTellsAMissingPathFromAMissingFile) {
  CUnzipBmp noPath;
  EXPECT_FALSE(noPath.Open(nullptr));
  EXPECT_EQ(noPath.GetOpenCheck(), OpenCheck::kNoPath);
  CUnzipBmp missing;
  EXPECT_FALSE(missing.Open(ToWide("tmp/no such archive.zip").c_str()));
  EXPECT_EQ(missing.GetOpenCheck(), OpenCheck::kCannotOpenFile);
  TempFile file(ZipBuilder().Add("a.txt", BytesOf("a")).Build());
  CUnzipBmp good;
  EXPECT_TRUE(good.Open(file.WidePath().c_str()));
  EXPECT_EQ(good.GetOpenCheck(), OpenCheck::kOk);
  EXPECT_EQ(good.GetSkippedHeaderCount(), 0u);
  DWORD size = 0;
  EXPECT_EQ(good.ExtractFile(ToWide("b.txt").c_str(), &size), nullptr);
  EXPECT_EQ(good.GetExtractCheck(), ExtractCheck::kNotFound);
  good.Close();
  EXPECT_EQ(good.ExtractFile(ToWide("a.txt").c_str(), &size), nullptr);
  EXPECT_EQ(good.GetExtractCheck(), ExtractCheck::kNotOpen);
}

// What an observer of the walk hears: each central header once, in the directory's
// order, with its names (before the fold) ahead of it.
class Recorder : public zipgfx::DirectoryObserver {
 public:
  struct Header {
    std::uint32_t offset;
    IndexCheck check;
    std::vector<std::string> names;  // "name:" or "second:" and the name's low bytes
  };
  void OnCentralHeader(std::uint32_t offset, const zipgfx::INTERNAL_FILE_INFO* header, IndexCheck check) override {
    EXPECT_NE(header, nullptr) << "header at " << offset;
    headers.push_back({offset, check, std::move(pending)});
    pending.clear();
  }
  void OnName(const zipgfx::INTERNAL_FILE_INFO*, const zipgfx::WideString& name,
              zipgfx::NameIndex::KeyKind kind) override {
    std::string text = kind == zipgfx::NameIndex::KeyKind::kName ? "name:" : "second:";
    for (WCHAR c : name) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    pending.push_back(text);
  }
  std::vector<Header> headers;
  std::vector<std::string> pending;
};

TEST(RefusalReasons, TheObserverHearsEveryHeaderOfTheWalkWithItsNames) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder()
                    .Add("Readme.TXT", BytesOf("a"))
                    .Add("", BytesOf("no name"))
                    .Add(
                        "gr\xC3\xBC"
                        "n.txt",
                        BytesOf("utf-8 without the flag"))
                    .Add(std::string(260, 'x'), BytesOf("long"))
                    .Add("last.txt", BytesOf("b"))
                    .SetComment(std::string(60, '\0'))
                    .Build(&layout);
  // One header more than the directory holds: the walk reads the end record and its
  // comment of zeros as a header, of no name, extra field or comment.
  Patch16(&bytes, layout.endRecordOffset + kEndEntriesOnDisk, 6);
  Patch16(&bytes, layout.endRecordOffset + kEndTotalEntries, 6);
  TempFile file(bytes);
  Recorder recorder;
  CUnzipBmp archive;
  archive.SetDirectoryObserver(&recorder);
  ASSERT_TRUE(archive.Open(file.WidePath().c_str()));
  ASSERT_EQ(recorder.headers.size(), 6u);
  const std::vector<IndexCheck> checks = {IndexCheck::kIndexed,     IndexCheck::kEmptyName, IndexCheck::kIndexed,
                                          IndexCheck::kNameTooLong, IndexCheck::kIndexed,   IndexCheck::kBadSignature};
  for (std::size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(recorder.headers[i].check, checks[i]) << "header " << i;
    if (i < 5) {
      EXPECT_EQ(recorder.headers[i].offset, layout.centralHeaderOffsets[i]) << "header " << i;
    }
  }
  EXPECT_EQ(recorder.headers[5].offset, layout.endRecordOffset);
  EXPECT_EQ(recorder.headers[0].names, (std::vector<std::string>{"name:Readme.TXT"}));
  EXPECT_TRUE(recorder.headers[1].names.empty());
  EXPECT_EQ(recorder.headers[2].names, (std::vector<std::string>{"name:gr??n.txt", "second:gr?n.txt"}));
  EXPECT_TRUE(recorder.headers[3].names.empty());
  EXPECT_EQ(recorder.headers[4].names, (std::vector<std::string>{"name:last.txt"}));
  EXPECT_EQ(archive.GetSkippedHeaderCount(), 3u);
  EXPECT_EQ(archive.GetLastIndexCheck(), IndexCheck::kBadSignature);
}

// Every reason has a name of its own and a description; "unknown" is left for values
// outside the enum.
template <typename Check>
void ExpectDistinctNames(Check last, const char* what) {
  std::set<std::string> names;
  for (int value = 0; value <= static_cast<int>(last); ++value) {
    const zipgfx::CheckText text = zipgfx::TextOf(static_cast<Check>(value));
    EXPECT_STRNE(text.name, "unknown") << what << " " << value;
    EXPECT_STRNE(text.description, "") << what << " " << value;
    EXPECT_TRUE(names.insert(text.name).second) << what << " " << text.name << " twice";
  }
  EXPECT_STREQ(zipgfx::TextOf(static_cast<Check>(static_cast<int>(last) + 1)).name, "unknown") << what;
}

TEST(RefusalReasons, EveryReasonHasANameOfItsOwn) {
  ExpectDistinctNames(OpenCheck::kDirectoryPastEndRecord, "OpenCheck");
  ExpectDistinctNames(IndexCheck::kNameNotDecoded, "IndexCheck");
  ExpectDistinctNames(ExtractCheck::kCrcMismatch, "ExtractCheck");
  ExpectDistinctNames(zipgfx::BmpCheck::kNotConverted, "BmpCheck");
}

}  // namespace
