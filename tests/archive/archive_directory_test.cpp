// Opening archives and finding entries by name, through the exports as a host calls them.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <string>

#include "support/archive_handle.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

using Archive = ArchiveHandle;

Bytes EndRecordOnly() { return ZipBuilder().Build(); }

TEST(OpenZipFile, RefusesWhatIsNotAReadableArchive) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes noEndRecord = MakeNoise(4096);
  Bytes multiDisk = ZipBuilder().Add("a", BytesOf("x")).Build(), directoryOnDisk1 = multiDisk,
        countsDiffer = multiDisk, directoryPastEnd = multiDisk, sizePastEnd = multiDisk;
  const std::size_t end = multiDisk.size() - 22;
  Patch16(&multiDisk, end + 4, 1);
  Patch16(&directoryOnDisk1, end + 6, 1);
  Patch16(&countsDiffer, end + 8, 2);
  Patch32(&directoryPastEnd, end + 16, Get32(directoryPastEnd, end + 16) + 1);
  Patch32(&sizePastEnd, end + 12, 0xFFFFFFF0u);
  const Case kCases[] = {
      {"empty file", {}},
      {"no end record", noEndRecord},
      {"end record at offset 0", EndRecordOnly()},
      {"number of this disk is 1", multiDisk},
      {"directory starts on disk 1", directoryOnDisk1},
      {"entry counts differ", countsDiffer},
      {"directory ends after the end record", directoryPastEnd},
      {"directory size overflows", sizePastEnd},
  };
  for (const Case& c : kCases) {
    TempFile file(c.bytes);
    Archive archive(file);
    EXPECT_FALSE(archive.IsOpen()) << c.what;
  }
}

TEST(OpenZipFile, RefusesMissingFilesAndFolders) {
  EXPECT_EQ(OpenZipFile(ToWide("tmp/does-not-exist.zip").c_str()), nullptr);
  EXPECT_EQ(OpenZipFile(ToWide("tmp").c_str()), nullptr);
  EXPECT_EQ(OpenZipFile(nullptr), nullptr);
}

TEST(OpenZipFile, ClearsTheLastErrorValue) {
  TempFile file(ZipBuilder().Add("a", BytesOf("x")).Build());
  SetLastError(1234);
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(GetLastError(), 0u);
}

TEST(OpenZipFile, EndRecordAfterOneByteOpensEmpty) {
  Bytes bytes = EndRecordOnly();
  bytes.insert(bytes.begin(), 'x');
  TempFile file(bytes);
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_FALSE(archive.Extract("x"));
  EXPECT_FALSE(archive.Extract(""));
}

TEST(OpenZipFile, CommentMayReach65512Bytes) {
  for (std::size_t length : {std::size_t{65512}, std::size_t{65513}}) {
    TempFile file(ZipBuilder().Add("a.txt", BytesOf("abc")).SetComment(std::string(length, 'c')).Build());
    Archive archive(file);
    EXPECT_EQ(archive.IsOpen(), length == 65512) << length;
  }
}

TEST(OpenZipFile, LastEndSignatureInTheCommentWins) {
  // A comment that holds an end record signature: that one is found, and its
  // fields (all zero after the signature) describe an empty archive.
  std::string comment = "PK\x05\x06";
  comment += std::string(18, '\0');
  TempFile file(ZipBuilder().Add("a.txt", BytesOf("abc")).SetComment(comment).Build());
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_FALSE(archive.Extract("a.txt"));
}

TEST(UnzipFile, FindsNamesWhateverTheirLetterCase) {
  TempFile file(ZipBuilder()
                    .Add("Images/Logo.BMP", BytesOf("first"))
                    .Add("images/logo.bmp", BytesOf("second"))
                    .Add("\xC3\x89t\xC3\xA9/\xD0\x9F\xD1\x80\xD0\xB8.txt", BytesOf("cyrillic"), 8)
                    .Build());
  // Only the UTF-8 flag makes the third name UTF-8.
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.Extract("IMAGES/LOGO.bmp"), BytesOf("second"));  // the later duplicate wins
  EXPECT_EQ(archive.Extract("images/logo.bmp"), BytesOf("second"));
  EXPECT_FALSE(archive.Extract("Images\\Logo.BMP"));  // separators are not folded
  EXPECT_FALSE(archive.Extract("Images/Logo.BMP "));
}

TEST(UnzipFile, DecodesNamesAsUtf8OnlyWithFlagBit11) {
  const std::string stored = "\xC3\xA9t\xC3\xA9.txt";  // "été.txt" in UTF-8
  ZipEntrySpec utf8 = Entry(stored, BytesOf("utf8"));
  utf8.flags = 0x0800;
  ZipEntrySpec oem = Entry("oem/" + stored, BytesOf("oem"));
  TempFile file(ZipBuilder().Add(utf8).Add(oem).Build());
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.Extract("\xC3\x89T\xC3\x89.TXT"), BytesOf("utf8"));  // "ÉTÉ.TXT"
  // Code page 437: 0xC3 is U+251C and 0xA9 is U+2310.
  EXPECT_EQ(archive.Extract("oem/\xE2\x94\x9C\xE2\x8C\x90t\xE2\x94\x9C\xE2\x8C\x90.txt"), BytesOf("oem"));
  EXPECT_FALSE(archive.Extract("oem/" + stored));
}

TEST(UnzipFile, TakesTheNameOfAMatchingUnicodePathField) {
  const std::string stored = "\x82t\x82.txt";  // "été.txt" in code page 437
  const std::string utf8 = "\xC3\xA9t\xC3\xA9.txt";
  ZipEntrySpec matching = Entry(stored, BytesOf("matching"));
  matching.centralExtra = UnicodePathField(stored, utf8);
  ZipEntrySpec stale = Entry("b" + stored, BytesOf("stale"));
  stale.centralExtra = UnicodePathField("b" + stored, "b-other.txt", 1);
  // A name that is UTF-8 already: the field, though its CRC-32 matches, is not read.
  ZipEntrySpec flagged = Entry("c" + utf8, BytesOf("flagged"));
  flagged.flags = 0x0800;
  flagged.centralExtra = UnicodePathField("c" + utf8, "c-other.txt");
  TempFile file(ZipBuilder().Add(matching).Add(stale).Add(flagged).Build());
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  struct Case {
    std::string request;
    const char* expected;  // null: not found
  } const kCases[] = {
      {utf8, "matching"},
      {"b" + utf8, "stale"},  // CRC differs: the stored name counts
      {"b-other.txt", nullptr},
      {"c" + utf8, "flagged"},
      {"C\xC3\x89T\xC3\x89.TXT", "flagged"},  // "CÉTÉ.TXT"
      {"c-other.txt", nullptr},
  };
  for (const Case& c : kCases) {
    if (c.expected == nullptr) {
      EXPECT_FALSE(archive.Extract(c.request)) << c.request;
    } else {
      EXPECT_EQ(archive.Extract(c.request), BytesOf(c.expected)) << c.request;
    }
  }
}

TEST(UnzipFile, SkipsEmptyAndOverlongNamesAndGoesOn) {
  TempFile file(ZipBuilder()
                    .Add("", BytesOf("empty"))
                    .Add(std::string(260, 'n'), BytesOf("long"))
                    .Add(std::string(259, 'm'), BytesOf("longest"))
                    .Add("after", BytesOf("after"))
                    .Build());
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_FALSE(archive.Extract(""));
  EXPECT_FALSE(archive.Extract(std::string(260, 'n')));
  EXPECT_EQ(archive.Extract(std::string(259, 'M')), BytesOf("longest"));
  EXPECT_EQ(archive.Extract("after"), BytesOf("after"));
}

TEST(UnzipFile, DirectoryWalkStopsAtAHeaderPastTheEnd) {
  ZipLayout layout;
  Bytes good = ZipBuilder().Add("one", BytesOf("1")).Add("two", BytesOf("2")).Add("three", BytesOf("3")).Build(&layout);
  struct Case {
    const char* what;
    std::size_t field;  // offset inside the second central header
    std::uint16_t value;
  } const kCases[] = {
      {"name length", 28, 0xFFFF},
      {"extra field length", 30, 0xFFFF},
      {"comment length", 32, 0xFFFF},
  };
  for (const Case& c : kCases) {
    Bytes bytes = good;
    Patch16(&bytes, layout.centralHeaderOffsets[1] + c.field, c.value);
    TempFile file(bytes);
    Archive archive(file);
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    EXPECT_EQ(archive.Extract("one"), BytesOf("1")) << c.what;
    EXPECT_FALSE(archive.Extract("two")) << c.what;
    EXPECT_FALSE(archive.Extract("three")) << c.what;
  }
  // A directory cut short: the end record claims more entries than there are.
  Bytes truncated = good;
  const std::size_t end = layout.endRecordOffset;
  Patch16(&truncated, end + 8, 9);
  Patch16(&truncated, end + 10, 9);
  TempFile file(truncated);
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.Extract("three"), BytesOf("3"));
}

TEST(UnzipFile, HeaderWithAWrongSignatureIsSkipped) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("one", BytesOf("1")).Add("two", BytesOf("2")).Build(&layout);
  Patch32(&bytes, layout.centralHeaderOffsets[0], 0x02014b51);
  TempFile file(bytes);
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_FALSE(archive.Extract("one"));
  EXPECT_EQ(archive.Extract("two"), BytesOf("2"));
}

TEST(UnzipFile, ArchiveAfterAProgramExtractsWithOrWithoutAdjustedOffsets) {
  // The prefix is taken at full width: one of more than 32,767 bytes would turn
  // negative in 16 signed bits.
  struct Case {
    std::size_t prefix;
    bool adjusted;  // offsets count the prefix, as `zip -A` makes them
  } const kCases[] = {
      {777, false}, {777, true}, {40000, false}, {40000, true}, {70000, false}, {70000, true},
  };
  const Bytes text = MakeText(3000);
  const Bytes stored = MakeNoise(2000, 2);
  for (const Case& c : kCases) {
    const std::string what = std::to_string(c.prefix) + (c.adjusted ? " bytes, adjusted" : " bytes, unadjusted");
    TempFile file(ZipBuilder()
                      .SetPrefix(MakeNoise(c.prefix, 3), c.adjusted)
                      .Add("Setup/Data.txt", text, 8)
                      .Add("Setup/Stored.bin", stored, 0)
                      .Build());
    Archive archive(file);
    ASSERT_TRUE(archive.IsOpen()) << what;
    EXPECT_EQ(archive.Extract("setup/data.txt"), text) << what;
    EXPECT_EQ(archive.Extract("SETUP/STORED.BIN"), stored) << what;
  }
}

TEST(OpenZipFile, TwoHandlesOnOneFileAreIndependent) {
  TempFile file(ZipBuilder().Add("a.txt", BytesOf("abc")).Build());
  auto first = std::make_unique<Archive>(file);
  Archive second(file);
  ASSERT_TRUE(first->IsOpen());
  ASSERT_TRUE(second.IsOpen());
  EXPECT_NE(first->Get(), second.Get());
  first.reset();
  EXPECT_EQ(second.Extract("A.TXT"), BytesOf("abc"));
}

}  // namespace
