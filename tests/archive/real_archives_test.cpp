// Archives written by real tools (fixtures/archive, made by make_fixtures.sh): every
// entry listed in manifest.tsv is extracted through the exports and compared byte for
// byte with the source file the tool was given.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

struct ManifestEntry {
  std::string archive;
  std::string name;  // UTF-8, as the reader should find it
  int method = 0;
  unsigned flags = 0;
  std::string expected;  // a file under source/, "folder", or "null"
  std::string second;    // a second name that finds it (the UTF-8 reading), or empty
};

std::vector<ManifestEntry> ReadManifest() {
  const Bytes bytes = ReadFileBytes(FixturePath("archive/manifest.tsv"));
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::vector<ManifestEntry> entries;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string method, flags;
    std::getline(fields, entry.archive, '\t');
    std::getline(fields, entry.name, '\t');
    std::getline(fields, method, '\t');
    std::getline(fields, flags, '\t');
    std::getline(fields, entry.expected, '\t');
    std::getline(fields, entry.second, '\t');
    entry.method = std::stoi(method);
    entry.flags = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
    entries.push_back(entry);
  }
  return entries;
}

// The archives in manifest order, each with its entries in central directory order.
std::map<std::string, std::vector<ManifestEntry>> ByArchive(const std::vector<ManifestEntry>& entries) {
  std::map<std::string, std::vector<ManifestEntry>> archives;
  for (const ManifestEntry& entry : entries) archives[entry.archive].push_back(entry);
  return archives;
}

std::optional<Bytes> ExpectedBytes(const ManifestEntry& entry) {
  if (entry.expected == "null") return std::nullopt;
  if (entry.expected == "folder") return Bytes{};
  return ReadFileBytes(FixturePath("archive/" + entry.expected));
}

class Archive {
 public:
  explicit Archive(const std::string& fixture)
      : handle_(OpenZipFile(ToWide(FixturePath("archive/" + fixture)).c_str())) {}
  ~Archive() { CloseZipFile(handle_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  bool IsOpen() const { return handle_ != nullptr; }

  std::optional<Bytes> Extract(const std::string& utf8Name, DWORD* size) const {
    BYTE* buffer = UnzipFile(handle_, ToWide(utf8Name).c_str(), size);
    if (buffer == nullptr) return std::nullopt;
    Bytes bytes(buffer, buffer + *size);
    CloseFile(buffer);
    return bytes;
  }

 private:
  HZIPARCHIVE handle_;
};

std::string Describe(const ManifestEntry& entry) {
  std::ostringstream out;
  out << entry.archive << " entry \"" << entry.name << "\" (method " << entry.method << ", flags 0x" << std::hex
      << entry.flags << ")";
  return out.str();
}

// Extracts the entry and checks it against its source, naming the first wrong byte.
void ExpectEntry(const Archive& archive, const ManifestEntry& entry, const std::string& requestedName) {
  const std::optional<Bytes> expected = ExpectedBytes(entry);
  DWORD size = 12345;
  const std::optional<Bytes> actual = archive.Extract(requestedName, &size);
  const std::string what = Describe(entry) + " requested as \"" + requestedName + "\"";
  if (!expected) {
    EXPECT_FALSE(actual) << what << ": extracted, but this reader does not take it";
    return;
  }
  ASSERT_TRUE(actual) << what << ": did not extract";
  ASSERT_EQ(size, expected->size()) << what;
  for (std::size_t i = 0; i < expected->size(); ++i) {
    ASSERT_EQ((*actual)[i], (*expected)[i]) << what << ": byte " << i;
  }
}

TEST(RealArchives, EveryEntryExtractsAsTheToolStoredIt) {
  const auto archives = ByArchive(ReadManifest());
  ASSERT_GE(archives.size(), 25u);
  for (const auto& [fixture, entries] : archives) {
    Archive archive(fixture);
    ASSERT_TRUE(archive.IsOpen()) << fixture;
    // Forwards, then backwards: every entry that does not extract is followed by one
    // that does, in both directions, on the same open archive; an entry with a second
    // name by that one too.
    for (const ManifestEntry& entry : entries) {
      ExpectEntry(archive, entry, entry.name);
      if (!entry.second.empty()) ExpectEntry(archive, entry, entry.second);
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      if (!entry->second.empty()) ExpectEntry(archive, *entry, entry->second);
      ExpectEntry(archive, *entry, entry->name);
    }
  }
}

TEST(RealArchives, EntriesAreFoundWhateverTheLetterCaseOfTheRequest) {
  for (const auto& [fixture, entries] : ByArchive(ReadManifest())) {
    Archive archive(fixture);
    ASSERT_TRUE(archive.IsOpen()) << fixture;
    for (const ManifestEntry& entry : entries) {
      std::string upper = entry.name;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      ExpectEntry(archive, entry, upper);
    }
  }
}

// Info-ZIP asks for an en_US.UTF-8 locale; without one it stores the name's UTF-8 bytes
// without the UTF-8 flag. Such names are read in the OEM code page (437), and, being
// UTF-8, found by that reading too. With the flag, the name is UTF-8 alone.
TEST(RealArchives, NamesWithoutTheUtf8FlagAreFoundUnderBothReadings) {
  const Bytes expected = ReadFileBytes(FixturePath("archive/source/gruesse.txt"));
  DWORD size = 0;
  for (const char* fixture : {"infozip-stored.zip", "infozip-deflate-6.zip", "infozip-zip64.zip"}) {
    Archive unflagged(fixture);
    ASSERT_TRUE(unflagged.IsOpen()) << fixture;
    EXPECT_EQ(unflagged.Extract("Gr\u251C\u255D\u251C\u0192e.txt", &size), expected) << fixture;
    EXPECT_EQ(unflagged.Extract("Grüße.txt", &size), expected) << fixture;
    EXPECT_EQ(unflagged.Extract("GRÜẞE.TXT", &size), expected) << fixture << ": capital sharp s folds to ß";
    EXPECT_FALSE(unflagged.Extract("GRÜSSE.TXT", &size)) << fixture << ": only letter case folds, not spelling";
  }
  Archive flagged("infozip-utf8.zip");
  ASSERT_TRUE(flagged.IsOpen());
  EXPECT_EQ(flagged.Extract("Grüße.txt", &size), expected);
  EXPECT_EQ(flagged.Extract("GRÜßE.TXT", &size), expected);
  EXPECT_FALSE(flagged.Extract("Gr\u251C\u255D\u251C\u0192e.txt", &size)) << "a flagged name has no OEM reading";
  EXPECT_FALSE(flagged.Extract("GRÜSSE.TXT", &size)) << "only letter case folds, not spelling";
}

// The same names in several scripts from three tools: Info-ZIP without the UTF-8 flag,
// 7-Zip and Python's zipfile with it. Each is found whatever its letter case.
TEST(RealArchives, NamesInOtherScriptsAreFoundInAnyLetterCase) {
  struct Request {
    const char* name;
    const char* source;  // under source/
  } const kRequests[] = {
      {"names/ΕΛΛΗΝΙΚΆ.TXT", "readme.txt"},     {"NAMES/ελληνικά.txt", "readme.txt"},
      {"names/РУССКИЙ.TXT", "docs/notes.txt"},  {"names/日本語.BIN", "data.bin"},
      {"names/\u01C4UNGLA.TXT", "gruesse.txt"},  // DŽ in one unit
      {"names/\u01C6ungla.txt", "gruesse.txt"},  // dž in one unit
      {"names/groß.txt", "empty.txt"},           // stored with U+1E9E
      {"names/ƀAR.TXT", "docs/notes.txt"},       // stored with U+0243
      {"names/SMILE-😀.TXT", "readme.txt"},
  };
  for (const char* fixture : {"infozip-names.zip", "7z-names.zip", "python-names.zip"}) {
    Archive archive(fixture);
    ASSERT_TRUE(archive.IsOpen()) << fixture;
    for (const Request& r : kRequests) {
      DWORD size = 0;
      EXPECT_EQ(archive.Extract(r.name, &size), ReadFileBytes(FixturePath(std::string("archive/source/") + r.source)))
          << fixture << ": " << r.name;
    }
    DWORD size = 0;
    EXPECT_FALSE(archive.Extract("names/GROSS.txt", &size)) << fixture << ": one unit folds to one unit";
  }
}

// The fixtures hold what they are meant to: otherwise a remade fixture could quietly
// stop covering a case.
TEST(RealArchives, FixturesCoverTheCasesTheyAreMadeFor) {
  const std::vector<ManifestEntry> entries = ReadManifest();
  auto any = [&](const std::string& prefix, auto predicate) {
    for (const ManifestEntry& entry : entries) {
      if (entry.archive.rfind(prefix, 0) == 0 && predicate(entry)) return true;
    }
    return false;
  };
  struct Claim {
    const char* what;
    bool holds;
  } const kClaims[] = {
      {"Info-ZIP stored entry", any("infozip-stored", [](auto& e) { return e.method == 0 && e.expected != "folder"; })},
      {"Info-ZIP -1 (fast) deflate",
       any("infozip-deflate-1", [](auto& e) { return e.method == 8 && (e.flags & 6) == 4; })},
      {"Info-ZIP -9 (maximum) deflate",
       any("infozip-deflate-9", [](auto& e) { return e.method == 8 && (e.flags & 6) == 2; })},
      {"Info-ZIP deflated entry with data descriptor",
       any("infozip-stdout.", [](auto& e) { return e.method == 8 && (e.flags & 8); })},
      {"Info-ZIP stored entry with data descriptor",
       any("infozip-stdout-stored", [](auto& e) { return e.method == 0 && (e.flags & 8) && e.expected != "folder"; })},
      {"Info-ZIP entry read from stdin", any("infozip-stdin", [](auto& e) { return e.name == "-" && (e.flags & 8); })},
      {"Info-ZIP encrypted entry", any("infozip-zipcrypto", [](auto& e) { return (e.flags & 1) && e.method == 8; })},
      {"Info-ZIP bzip2 entry", any("infozip-bzip2", [](auto& e) { return e.method == 12; })},
      {"Info-ZIP UTF-8 flagged name",
       any("infozip-utf8", [](auto& e) { return (e.flags & 0x800) && e.name == "Grüße.txt"; })},
      {"Info-ZIP UTF-8 names without the flag",
       any("infozip-names", [](auto& e) { return !(e.flags & 0x800) && e.second == "names/Ελληνικά.txt"; })},
      {"7-Zip UTF-8 flagged names",
       any("7z-names", [](auto& e) { return (e.flags & 0x800) && e.name == "names/Русский.txt"; })},
      {"Python UTF-8 flagged names",
       any("python-names", [](auto& e) { return (e.flags & 0x800) && e.name == "names/ǅungla.txt"; })},
      {"Info-ZIP -fz deflated entry", any("infozip-zip64.", [](auto& e) { return e.method == 8 && !(e.flags & 8); })},
      {"Info-ZIP -fz stored entry",
       any("infozip-zip64-stored", [](auto& e) { return e.method == 0 && e.expected == "source/data.bin"; })},
      {"Python force_zip64 with data descriptors", any("python-zip64-unseekable", [](auto& e) { return e.flags & 8; })},
      {"Python UTF-8 flagged name", any("python-", [](auto& e) { return (e.flags & 0x800) && e.name == "Grüße.txt"; })},
      {"Python unseekable stored entry",
       any("python-unseekable", [](auto& e) { return e.method == 0 && (e.flags & 8); })},
      {"Python deflated empty entry",
       any("python-deflated", [](auto& e) { return e.method == 8 && e.expected == "source/empty.txt"; })},
      {"7-Zip bzip2 (12)", any("7z-bzip2", [](auto& e) { return e.method == 12; })},
      {"7-Zip LZMA (14)", any("7z-lzma", [](auto& e) { return e.method == 14; })},
      {"7-Zip deflate64 (9)", any("7z-deflate64", [](auto& e) { return e.method == 9; })},
      {"7-Zip ZipCrypto", any("7z-zipcrypto", [](auto& e) { return e.method == 8 && (e.flags & 1); })},
      {"7-Zip AES (99)", any("7z-aes", [](auto& e) { return e.method == 99 && (e.flags & 1); })},
      {"bsdtar data descriptors", any("bsdtar-", [](auto& e) { return e.flags & 8; })},
      {"jar data descriptors and UTF-8 flag", any("jar", [](auto& e) { return (e.flags & 0x808) == 0x808; })},
      {"a folder entry", any("", [](auto& e) { return e.expected == "folder"; })},
  };
  for (const Claim& claim : kClaims) EXPECT_TRUE(claim.holds) << claim.what;

  // The two self-extractors: the same stub and archive, with offsets counting the stub
  // or not (the directory offset in the end record tells them apart).
  const Bytes adjusted = ReadFileBytes(FixturePath("archive/infozip-sfx-adjusted.zip"));
  const Bytes unadjusted = ReadFileBytes(FixturePath("archive/infozip-sfx-unadjusted.zip"));
  ASSERT_EQ(adjusted.size(), unadjusted.size());
  ASSERT_GT(adjusted.size(), 22u);
  const std::size_t end = adjusted.size() - 22;
  ASSERT_EQ(Get32(adjusted, end), 0x06054b50u);
  const std::uint32_t directoryEnd = Get32(adjusted, end + 16) + Get32(adjusted, end + 12);
  EXPECT_EQ(directoryEnd, end) << "adjusted offsets count the stub";
  EXPECT_LT(Get32(unadjusted, end + 16) + Get32(unadjusted, end + 12), end) << "unadjusted offsets do not";
  EXPECT_EQ(adjusted[0], 'M');
  EXPECT_EQ(adjusted[1], 'Z');

  // The Zip64 archives carry what makes them Zip64: an end record that saturates the
  // directory offset and a Zip64 end record with its locator before it (zip -fz), local
  // headers whose sizes only their Zip64 fields give, Zip64 fields whose sizes are not
  // saturated (zipfile's force_zip64), and a stub before a Zip64 archive.
  for (const char* fixture : {"infozip-zip64.zip", "infozip-zip64-stored.zip", "infozip-zip64-sfx-unadjusted.zip"}) {
    const Bytes bytes = ReadFileBytes(FixturePath(std::string("archive/") + fixture));
    ASSERT_GT(bytes.size(), 22u + 20u + 56u) << fixture;
    const std::size_t endRecord = bytes.size() - 22;
    EXPECT_EQ(Get32(bytes, endRecord), 0x06054b50u) << fixture;
    EXPECT_EQ(Get32(bytes, endRecord + 16), 0xFFFFFFFFu) << fixture << ": directory offset saturated";
    EXPECT_EQ(Get32(bytes, endRecord - 20), 0x07064b50u) << fixture << ": Zip64 locator";
    EXPECT_EQ(Get32(bytes, endRecord - 20 - 56), 0x06064b50u) << fixture << ": Zip64 end record";
  }
  auto firstLocalHeader = [](const char* fixture, std::size_t at) {
    const Bytes bytes = ReadFileBytes(FixturePath(std::string("archive/") + fixture));
    EXPECT_EQ(Get32(bytes, at), 0x04034b50u) << fixture;
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + 30 + Get16(bytes, at + 26) + Get16(bytes, at + 28)));
  };
  const Bytes forced = firstLocalHeader("infozip-zip64.zip", 0);
  EXPECT_EQ(Get16(forced, 6) & 8, 0) << "no data descriptor";
  EXPECT_EQ(Get32(forced, 18), 0xFFFFFFFFu) << "compressed size only in the Zip64 field";
  EXPECT_EQ(Get32(forced, 22), 0xFFFFFFFFu) << "uncompressed size only in the Zip64 field";
  const Bytes python = firstLocalHeader("python-zip64.zip", 0);
  const std::size_t pythonExtra = 30 + Get16(python, 26);
  EXPECT_EQ(Get16(python, pythonExtra), 0x0001) << "a Zip64 field first";
  EXPECT_NE(Get32(python, 22), 0xFFFFFFFFu) << "sizes written in full";
  const Bytes stub = ReadFileBytes(FixturePath("archive/infozip-zip64-sfx-unadjusted.zip"));
  EXPECT_EQ(Get32(stub, 0), Get32(adjusted, 0)) << "the same stub";
}

}  // namespace
