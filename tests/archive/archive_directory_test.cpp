// Opening archives and finding entries by name, through the exports as a host calls them.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/archive_handle.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

using Archive = ArchiveHandle;

// An end record alone, all its fields 0: what Python's zipfile, bsdtar and 7z write
// for an archive with no entries.
Bytes EndRecordOnly() {
  Bytes bytes(22, 0);
  bytes[0] = 0x50, bytes[1] = 0x4B, bytes[2] = 0x05, bytes[3] = 0x06;
  return bytes;
}

TEST(OpenZipFile, RefusesWhatIsNotAReadableArchive) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes noEndRecord = MakeNoise(4096);
  Bytes multiDisk = ZipBuilder().Add("a", BytesOf("x")).Build(), directoryOnDisk1 = multiDisk, countsDiffer = multiDisk,
        directoryPastEnd = multiDisk, sizePastEnd = multiDisk;
  const std::size_t end = multiDisk.size() - 22;
  Patch16(&multiDisk, end + 4, 1);
  Patch16(&directoryOnDisk1, end + 6, 1);
  Patch16(&countsDiffer, end + 8, 2);
  Patch32(&directoryPastEnd, end + 16, Get32(directoryPastEnd, end + 16) + 1);
  Patch32(&sizePastEnd, end + 12, 0xFFFFFFF0u);
  const Case kCases[] = {
      {"empty file", {}},
      {"no end record", noEndRecord},
      {"an end record alone, at offset 0", EndRecordOnly()},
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

// A request and the entry it must find, by that entry's data; null: none.
struct Request {
  std::string name;
  const char* expected;
};

void ExpectRequests(const Archive& archive, const std::string& what, const std::vector<Request>& requests) {
  for (const Request& r : requests) {
    if (r.expected == nullptr) {
      EXPECT_FALSE(archive.Extract(r.name)) << what << ": " << r.name;
    } else {
      EXPECT_EQ(archive.Extract(r.name), BytesOf(r.expected)) << what << ": " << r.name;
    }
  }
}

// Without flag bit 11 a name is read in the OEM code page, as always; when its bytes
// are UTF-8 beyond ASCII (as Info-ZIP's zip stores names on Unix), it is found by that
// reading too. Bytes that are not well-formed UTF-8 give no second reading.
TEST(UnzipFile, NamesWithoutFlagBit11AreFoundUnderTheirOemAndTheirUtf8Reading) {
  const std::string stored = "\xC3\xA9t\xC3\xA9.txt";  // "été.txt" in UTF-8
  ZipEntrySpec utf8 = Entry(stored, BytesOf("utf8"));
  utf8.flags = 0x0800;
  TempFile file(ZipBuilder()
                    .Add(utf8)
                    .Add("oem/" + stored, BytesOf("oem"))
                    .Add("cp437/\x82t\x82.txt", BytesOf("cp437"))             // "été.txt" in code page 437
                    .Add("emoji/\xF0\x9F\x98\x80.txt", BytesOf("emoji"))      // U+1F600, beyond 16 bits
                    .Add("overlong/\xC0\xA9.txt", BytesOf("overlong"))        // ")" in two bytes
                    .Add("surrogate/\xED\xA0\x80.txt", BytesOf("surrogate"))  // U+D800
                    .Add("cut/\xE2\x82.txt", BytesOf("cut"))                  // two bytes of three
                    .Add("plain/ascii.txt", BytesOf("ascii"))
                    .Build());
  Archive archive(file);
  ASSERT_TRUE(archive.IsOpen());
  ExpectRequests(archive, "readings",
                 {
                     {"\xC3\x89T\xC3\x89.TXT", "utf8"},  // "ÉTÉ.TXT"
                     // Code page 437: 0xC3 is U+251C and 0xA9 is U+2310.
                     {"oem/\xE2\x94\x9C\xE2\x8C\x90t\xE2\x94\x9C\xE2\x8C\x90.txt", "oem"},
                     {"oem/" + stored, "oem"},
                     {"OEM/\xC3\x89T\xC3\x89.TXT", "oem"},
                     {"cp437/" + stored, "cp437"},  // 0x82 is é in code page 437
                     {"emoji/\xF0\x9F\x98\x80.txt", "emoji"},
                     {"EMOJI/\xF0\x9F\x98\x80.TXT", "emoji"},
                     {"emoji/\xE2\x89\xA1\xC6\x92\xC3\xBF\xC3\x87.txt", "emoji"},  // its OEM reading
                     {"overlong/\xE2\x94\x94\xE2\x8C\x90.txt", "overlong"},        // OEM only
                     {"overlong/\xEF\xBF\xBD\xEF\xBF\xBD.txt", nullptr},
                     {"overlong/).txt", nullptr},
                     {"surrogate/\xEF\xBF\xBD.txt", nullptr},
                     {"cut/\xEF\xBF\xBD.txt", nullptr},
                     {"plain/ASCII.TXT", "ascii"},
                 });
}

// What the system's decoder makes of a name, as the library decodes it.
Wide Decoded(UINT codePage, const std::string& name) {
  WCHAR wide[512];
  const int count = MultiByteToWideChar(codePage, 0, name.c_str(), -1, wide, 512);
  return count > 0 ? Wide(wide, static_cast<std::size_t>(count - 1)) : Wide();
}

// Each rule of well-formed UTF-8, broken by one sequence: a name of "x" and that
// sequence, without flag bit 11, has its OEM reading alone. Neither what the system's
// UTF-8 decoder makes of it (replacement characters) nor the sequence's plain decoding
// (its bits put together) finds it. The name's extra field begins with a byte that
// would pass as a trail byte, so that a check reading past the name's end finds one.
TEST(UnzipFile, IllFormedUtf8GivesNoSecondReading) {
  struct Case {
    const char* what;
    std::string sequence;
  } const kCases[] = {
      {"overlong: \"/\" in three bytes", "\xE0\x80\xAF"},
      {"a surrogate, U+D800", "\xED\xA0\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"cut by the end of the name", "\xC3"},
      {"lead byte 0xF5", "\xF5\x80\x80\x80"},
  };
  for (const Case& c : kCases) {
    ZipEntrySpec entry = Entry("x" + c.sequence, BytesOf("ill-formed"));
    entry.centralExtra = Bytes{0xA9, 0xA9, 0, 0};  // an unknown field, empty
    TempFile file(ZipBuilder().Add(entry).Build());
    Archive archive(file);
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    struct Reading {
      const char* what;
      Wide name;
      bool finds;
    } const readings[] = {
        {"the OEM reading", Decoded(CP_OEMCP, entry.name), true},
        {"the UTF-8 reading", Decoded(CP_UTF8, entry.name), false},
        {"the plain decoding", ToWide(entry.name), false},
    };
    for (const Reading& reading : readings) {
      DWORD size = 0;
      BYTE* found = UnzipFile(archive.Get(), reading.name.c_str(), &size);
      EXPECT_EQ(found != nullptr, reading.finds) << c.what << ", " << reading.what;
      CloseFile(found);
    }
  }
}

// A second reading never takes a name away from the entry that has it, in whichever
// order they come; between second readings, and between names, the last one counts.
TEST(UnzipFile, ASecondReadingNeverDisplacesAnotherEntrysName) {
  const std::string utf8Bytes = "\xC3\xA9.txt";                   // "é.txt"
  const std::string oemReading = "\xE2\x94\x9C\xE2\x8C\x90.txt";  // what 437 makes of those bytes
  ZipEntrySpec flagged = Entry(utf8Bytes, BytesOf("flagged"));
  flagged.flags = 0x0800;
  ZipEntrySpec flaggedBox = Entry(oemReading, BytesOf("flagged box"));
  flaggedBox.flags = 0x0800;
  const ZipEntrySpec unflagged = Entry(utf8Bytes, BytesOf("unflagged"));
  const ZipEntrySpec unflaggedCapital = Entry("\xC3\x89.TXT", BytesOf("unflagged capital"));  // "É.TXT"
  struct Case {
    const char* what;
    std::vector<ZipEntrySpec> entries;
    std::vector<Request> requests;
  } const kCases[] = {
      {"a flagged name, then the same bytes unflagged",
       {flagged, unflagged},
       {{utf8Bytes, "flagged"}, {oemReading, "unflagged"}}},
      {"the unflagged bytes, then the flagged name",
       {unflagged, flagged},
       {{utf8Bytes, "flagged"}, {oemReading, "unflagged"}}},
      {"two unflagged names whose UTF-8 readings fold alike",
       {unflagged, unflaggedCapital},
       {{utf8Bytes, "unflagged capital"}, {oemReading, "unflagged"}}},
      // The OEM reading is the unflagged entry's name, and meets a name: the later wins.
      {"a flagged name equal to the OEM reading, then the unflagged bytes",
       {flaggedBox, unflagged},
       {{oemReading, "unflagged"}, {utf8Bytes, "unflagged"}}},
      {"the unflagged bytes, then a flagged name equal to their OEM reading",
       {unflagged, flaggedBox},
       {{oemReading, "flagged box"}, {utf8Bytes, "unflagged"}}},
  };
  for (const Case& c : kCases) {
    ZipBuilder builder;
    for (const ZipEntrySpec& entry : c.entries) builder.Add(entry);
    TempFile file(builder.Build());
    Archive archive(file);
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    ExpectRequests(archive, c.what, c.requests);
  }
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
  // Stored bytes that read as UTF-8 too: the field's name wins over both readings.
  ZipEntrySpec overUtf8 = Entry("d" + utf8, BytesOf("over utf-8"));
  overUtf8.centralExtra = UnicodePathField("d" + utf8, "d-field.txt");
  TempFile file(ZipBuilder().Add(matching).Add(stale).Add(flagged).Add(overUtf8).Build());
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
      {"d-field.txt", "over utf-8"},
      {"d" + utf8, nullptr},
      {"d\xE2\x94\x9C\xE2\x8C\x90t\xE2\x94\x9C\xE2\x8C\x90.txt", nullptr},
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

std::string NumberedName(std::uint32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "Folder%02u/Entry-%05u.txt", n % 37, n);
  return name;
}

// Archives with a ZIP64 end record and its locator before the end record, as the tools
// write them for more than 65,535 entries: the entry count and the directory's size and
// place come from the ZIP64 record, whatever the end record says, and its 76 bytes are
// part of the archive, not of the bytes in front of it.
TEST(OpenZipFile, TakesTheDirectoryFromTheZip64EndRecord) {
  struct Case {
    const char* what;
    std::uint32_t entries;
    std::optional<Zip64EndSpec> zip64;
    std::size_t prefix;
    bool adjusted;  // offsets count the prefix
    std::string comment;
    std::uint32_t stride = 1;  // every entry is asked for, or every 13th and the last
  } const kCases[] = {
      {"3 entries, end record counts saturated", 3, Zip64EndSpec{true, false, false, false}, 0, false, ""},
      {"3 entries, nothing saturated", 3, Zip64EndSpec{false, false, false, false}, 0, false, ""},
      {"3 entries, directory offset saturated (as zip -fz)", 3, Zip64EndSpec{false, false, true, false}, 0, false, ""},
      {"3 entries, every field saturated", 3, Zip64EndSpec{true, true, true, true}, 0, false, ""},
      {"3 entries and a comment", 3, Zip64EndSpec{}, 0, false, "an archive comment"},
      {"no entries", 0, Zip64EndSpec{}, 0, false, ""},
      {"65,535 entries, ZIP64 records as well (as jar)", 65535, Zip64EndSpec{}, 0, false, "", 13},
      {"65,535 entries, no ZIP64 records: the count stands", 65535, std::nullopt, 0, false, "", 13},
      {"70,000 entries (as zipfile, zip, 7z and jar)", 70000, Zip64EndSpec{}, 0, false, ""},
      {"70,000 entries, every field saturated", 70000, Zip64EndSpec{true, true, true, true}, 0, false, "", 13},
      {"3 entries after 1,466 bytes, offsets not counting them", 3, Zip64EndSpec{}, 1466, false, ""},
      {"3 entries after 1,466 bytes, offsets counting them", 3, Zip64EndSpec{}, 1466, true, ""},
      {"70,000 entries after 40,000 bytes, offsets not counting them", 70000, Zip64EndSpec{}, 40000, false, "", 13},
      {"70,000 entries after 40,000 bytes, offsets counting them", 70000, Zip64EndSpec{true, true, true, false}, 40000,
       true, "", 13},
  };
  for (const Case& c : kCases) {
    ZipBuilder builder;
    for (std::uint32_t n = 0; n < c.entries; ++n) builder.Add(NumberedName(n), BytesOf(std::to_string(n)), 0);
    if (c.zip64) builder.SetZip64End(*c.zip64);
    // At least one byte in front, so that the end record of an empty archive is found.
    if (c.prefix > 0 || c.entries == 0) builder.SetPrefix(MakeNoise(std::max<std::size_t>(c.prefix, 1), 4), c.adjusted);
    builder.SetComment(c.comment);
    TempFile file(builder.Build());
    Archive archive(file);
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    std::uint32_t missing = 0;
    auto expectEntry = [&](std::uint32_t n) {
      const std::optional<Bytes> entry = archive.Extract(NumberedName(n));
      if (!entry || *entry != BytesOf(std::to_string(n))) {
        if (++missing <= 3) ADD_FAILURE() << c.what << ": " << NumberedName(n) << " does not extract";
      }
    };
    for (std::uint32_t n = 0; n < c.entries; n += c.stride) expectEntry(n);
    if (c.entries > 0) expectEntry(c.entries - 1);
    EXPECT_EQ(missing, 0u) << c.what;
    EXPECT_FALSE(archive.Extract(NumberedName(c.entries))) << c.what;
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
