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
    // that does, in both directions, on the same open archive.
    for (const ManifestEntry& entry : entries) ExpectEntry(archive, entry, entry.name);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) ExpectEntry(archive, *entry, entry->name);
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
// without the UTF-8 flag, and such names are read in the OEM code page (437).
TEST(RealArchives, NamesWithoutTheUtf8FlagAreReadInTheOemCodePage) {
  const Bytes expected = ReadFileBytes(FixturePath("archive/source/gruesse.txt"));
  DWORD size = 0;
  Archive unflagged("infozip-stored.zip");
  ASSERT_TRUE(unflagged.IsOpen());
  EXPECT_EQ(unflagged.Extract("Gr\u251C\u255D\u251C\u0192e.txt", &size), expected);
  EXPECT_FALSE(unflagged.Extract("Grüße.txt", &size));
  Archive flagged("infozip-utf8.zip");
  ASSERT_TRUE(flagged.IsOpen());
  EXPECT_EQ(flagged.Extract("Grüße.txt", &size), expected);
  EXPECT_EQ(flagged.Extract("GRÜßE.TXT", &size), expected);
  EXPECT_FALSE(flagged.Extract("GRÜSSE.TXT", &size)) << "only letter case folds, not spelling";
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
      {"Info-ZIP -1 (fast) deflate", any("infozip-deflate-1", [](auto& e) { return e.method == 8 && (e.flags & 6) == 4; })},
      {"Info-ZIP -9 (maximum) deflate", any("infozip-deflate-9", [](auto& e) { return e.method == 8 && (e.flags & 6) == 2; })},
      {"Info-ZIP deflated entry with data descriptor", any("infozip-stdout.", [](auto& e) { return e.method == 8 && (e.flags & 8); })},
      {"Info-ZIP stored entry with data descriptor", any("infozip-stdout-stored", [](auto& e) { return e.method == 0 && (e.flags & 8) && e.expected != "folder"; })},
      {"Info-ZIP entry read from stdin", any("infozip-stdin", [](auto& e) { return e.name == "-" && (e.flags & 8); })},
      {"Info-ZIP encrypted entry", any("infozip-zipcrypto", [](auto& e) { return (e.flags & 1) && e.method == 8; })},
      {"Info-ZIP bzip2 entry", any("infozip-bzip2", [](auto& e) { return e.method == 12; })},
      {"Info-ZIP UTF-8 flagged name", any("infozip-utf8", [](auto& e) { return (e.flags & 0x800) && e.name == "Grüße.txt"; })},
      {"Python UTF-8 flagged name", any("python-", [](auto& e) { return (e.flags & 0x800) && e.name == "Grüße.txt"; })},
      {"Python unseekable stored entry", any("python-unseekable", [](auto& e) { return e.method == 0 && (e.flags & 8); })},
      {"Python deflated empty entry", any("python-deflated", [](auto& e) { return e.method == 8 && e.expected == "source/empty.txt"; })},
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
}

}  // namespace
