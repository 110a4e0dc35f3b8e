// Extracting entries from archives built byte by byte. Built twice: through the
// exports as a host calls them, and (ZIPGFX_TEST_INTERNALS) against the entry
// operations themselves, for what the exports cannot show: ExtractNextFile, the open
// entry, the chunked fetch and the result codes.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/zip_builder.h"

#if defined(ZIPGFX_TEST_INTERNALS)
#include "archive/unzip.h"
#include "bitmap/unzip_bmp.h"
#endif

namespace {

using namespace zipgfx_test;

constexpr std::size_t kChunk = 16384;
// Offsets inside a local file header and a central file header.
constexpr std::size_t kLocalFlags = 6, kLocalMethod = 8, kLocalCrc = 14, kLocalCompressed = 18,
                      kLocalUncompressed = 22, kLocalNameLength = 26;
constexpr std::size_t kCentralCrc = 16;

// Where the first differing byte is, for failure messages.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) return "byte " + std::to_string(i) + " differs";
  }
  return "same bytes";
}

#if !defined(ZIPGFX_TEST_INTERNALS)

constexpr std::size_t kCentralFlags = 8, kCentralMethod = 10;

struct Extraction {
  bool extracted = false;  // a non-null buffer came back
  DWORD size = 0;
  Bytes bytes;
};

class Archive {
 public:
  explicit Archive(const Bytes& bytes) : file_(bytes), handle_(OpenZipFile(file_.WidePath().c_str())) {}
  ~Archive() { CloseZipFile(handle_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  bool IsOpen() const { return handle_ != nullptr; }
  HZIPARCHIVE Get() const { return handle_; }

  Extraction Extract(const std::string& utf8Name) const {
    Extraction result;
    result.size = 0xDEADBEEF;
    BYTE* buffer = UnzipFile(handle_, ToWide(utf8Name).c_str(), &result.size);
    if (buffer != nullptr) {
      result.extracted = true;
      result.bytes.assign(buffer, buffer + result.size);
      CloseFile(buffer);
    }
    return result;
  }

 private:
  TempFile file_;
  HZIPARCHIVE handle_;
};

// Every failing case shares its archive with this entry, which must extract after it.
const std::string kGoodName = "good.txt";
Bytes GoodData() { return MakeText(3000, 99); }

void ExpectGoodEntryExtracts(const Archive& archive, const std::string& what) {
  const Extraction good = archive.Extract(kGoodName);
  EXPECT_TRUE(good.extracted) << what << ": the good entry did not extract afterwards";
  EXPECT_EQ(good.bytes, GoodData()) << what << ": good entry, " << FirstDifference(good.bytes, GoodData());
}

TEST(UnzipFile, EmptyEntriesAndFoldersGiveANonNullBufferOfSizeZero) {
  ZipEntrySpec folderWithDescriptor = Entry("described/", {});
  folderWithDescriptor.dataDescriptor = true;
  ZipEntrySpec deflatedNoData = Entry("deflated-no-data.txt", {}, 8);
  deflatedNoData.payload = Bytes{};  // some writers store no stream at all for an empty file
  const ZipEntrySpec kEntries[] = {
      Entry("empty.txt", {}),
      Entry("folder/", {}),
      Entry("deep/folder/", {}),
      Entry("deflated-empty.txt", {}, 8),  // a final empty block: 2 bytes of data
      folderWithDescriptor,
      deflatedNoData,
  };
  ZipBuilder builder;
  for (const ZipEntrySpec& entry : kEntries) builder.Add(entry);
  Archive archive(builder.Build());
  ASSERT_TRUE(archive.IsOpen());
  for (const ZipEntrySpec& entry : kEntries) {
    const Extraction result = archive.Extract(entry.name);
    EXPECT_TRUE(result.extracted) << entry.name;
    EXPECT_EQ(result.size, 0u) << entry.name;
  }
}

TEST(UnzipFile, ExtractsEntriesOfOneTwoAndThreeInputChunks) {
  struct Case {
    const char* what;
    Bytes data;
    std::uint16_t method;
  };
  const Case kCases[] = {
      {"stored, one byte", MakeNoise(1, 1), 0},
      {"stored, exactly one chunk", MakeNoise(kChunk, 2), 0},
      {"stored, one chunk and a byte", MakeNoise(kChunk + 1, 3), 0},
      {"stored, three chunks", MakeNoise(2 * kChunk + 5000, 4), 0},
      {"stored, exactly three chunks", MakeNoise(3 * kChunk, 5), 0},
      {"deflated text, three chunks of input", MakeText(9 * kChunk, 6), 8},
      {"deflated noise, three chunks of input", MakeNoise(2 * kChunk + 7000, 7), 8},
  };
  ZipBuilder builder;
  for (const Case& c : kCases) builder.Add(c.what, c.data, c.method);
  Archive archive(builder.Build());
  ASSERT_TRUE(archive.IsOpen());
  for (const Case& c : kCases) {
    const Extraction result = archive.Extract(c.what);
    EXPECT_TRUE(result.extracted) << c.what;
    EXPECT_EQ(result.size, c.data.size()) << c.what;
    EXPECT_TRUE(result.bytes == c.data) << c.what << ": " << FirstDifference(result.bytes, c.data);
  }
}

// An entry followed by a data descriptor, with its local header changed by patch.
struct DescriptorCase {
  const char* what;
  std::uint16_t method;
  bool centralBit3;      // flag bit 3 also in the central header
  bool clearLocalBit3;   // flag bit 3 cleared in the local header, zeros left in place
  bool garbageLocal;     // the local CRC-32 and sizes hold neither zeros nor the true values
  bool extracts;
};

TEST(UnzipFile, DataDescriptorsCountOnlyWithFlagBit3InTheLocalHeader) {
  const DescriptorCase kCases[] = {
      {"deflated, bit 3, zeros in the local header", 8, true, false, false, true},
      {"stored, bit 3, zeros in the local header", 0, true, false, false, true},
      {"deflated, bit 3 in the local header only", 8, false, false, false, true},
      {"deflated, bit 3, other values in the local header", 8, true, false, true, true},
      {"deflated, bit 3 clear, zeros in the local header", 8, true, true, false, false},
      {"stored, bit 3 clear, zeros in the local header", 0, true, true, false, false},
  };
  for (const DescriptorCase& c : kCases) {
    const Bytes data = MakeText(5000, 11);
    ZipEntrySpec entry = Entry("described.txt", data, c.method);
    entry.dataDescriptor = true;
    ZipLayout layout;
    Bytes bytes = ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build(&layout);
    const std::size_t local = layout.localHeaderOffsets[0], central = layout.centralHeaderOffsets[0];
    if (!c.centralBit3) Put16(&bytes, central + kCentralFlags, 0);
    if (c.clearLocalBit3) Put16(&bytes, local + kLocalFlags, 0);
    if (c.garbageLocal) {
      Put32(&bytes, local + kLocalCrc, 0x12345678);
      Put32(&bytes, local + kLocalCompressed, 0xFFFFFFFF);
      Put32(&bytes, local + kLocalUncompressed, 7);
    }
    Archive archive(bytes);
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    const Extraction result = archive.Extract("described.txt");
    EXPECT_EQ(result.extracted, c.extracts) << c.what;
    if (c.extracts) {
      EXPECT_TRUE(result.bytes == data) << c.what << ": " << FirstDifference(result.bytes, data);
    } else {
      EXPECT_EQ(result.size, 0u) << c.what << ": a header failure leaves size 0";
    }
    ExpectGoodEntryExtracts(archive, c.what);
  }
}

// One field of the victim entry's local or central header changed.
struct HeaderPatch {
  const char* what;
  bool central;        // patch the central header, else the local one
  std::size_t field;   // offset inside that header
  std::uint32_t value;
  int width;           // 2 or 4 bytes
};

Bytes PatchedArchive(const Bytes& data, std::uint16_t method, const HeaderPatch& patch) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("victim.bin", data, method).Add(kGoodName, GoodData(), 8).Build(&layout);
  const std::size_t at = (patch.central ? layout.centralHeaderOffsets[0] : layout.localHeaderOffsets[0]) + patch.field;
  if (patch.width == 2) {
    Put16(&bytes, at, static_cast<std::uint16_t>(patch.value));
  } else {
    Put32(&bytes, at, patch.value);
  }
  return bytes;
}

TEST(UnzipFile, LocalHeadersThatDoNotMatchGiveNullAndSizeZero) {
  const Bytes data = MakeText(4000, 21);
  const HeaderPatch kPatches[] = {
      {"local signature", false, 0, 0x04034b51, 4},
      {"local method 0 where the central one is 8", false, kLocalMethod, 0, 2},
      {"central method 0 where the local one is 8", true, kCentralMethod, 0, 2},
      {"local CRC-32", false, kLocalCrc, 0, 4},
      {"local compressed size", false, kLocalCompressed, 1, 4},
      {"local uncompressed size", false, kLocalUncompressed, 4001, 4},
      {"local name length one shorter", false, kLocalNameLength, 9, 2},
      {"local name length one longer", false, kLocalNameLength, 11, 2},
  };
  for (const HeaderPatch& patch : kPatches) {
    Archive archive(PatchedArchive(data, 8, patch));
    ASSERT_TRUE(archive.IsOpen()) << patch.what;
    const Extraction result = archive.Extract("victim.bin");
    EXPECT_FALSE(result.extracted) << patch.what;
    EXPECT_EQ(result.size, 0u) << patch.what;
    ExpectGoodEntryExtracts(archive, patch.what);
  }
}

TEST(UnzipFile, LocalExtraFieldsMayDifferFromTheCentralOnes) {
  const Bytes data = MakeText(4000, 22);
  ZipEntrySpec longer = Entry("longer-local-extra", data, 8);
  longer.localExtra = Bytes{0x55, 0x54, 9, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8};
  longer.centralExtra = Bytes{0x55, 0x54, 5, 0, 3, 1, 2, 3, 4};
  ZipEntrySpec centralOnly = Entry("central-extra-only", data, 0);
  centralOnly.centralExtra = Bytes(40, 0xEE);
  Archive archive(ZipBuilder().Add(longer).Add(centralOnly).Build());
  ASSERT_TRUE(archive.IsOpen());
  for (const char* name : {"longer-local-extra", "central-extra-only"}) {
    const Extraction result = archive.Extract(name);
    EXPECT_TRUE(result.bytes == data) << name << ": " << FirstDifference(result.bytes, data);
  }
}

TEST(UnzipFile, MethodsOtherThanStoredAndDeflatedGiveNull) {
  const Bytes data = MakeText(2000, 31);
  for (std::uint16_t method : {1, 6, 9, 12, 14, 93, 95, 98, 99}) {
    ZipEntrySpec entry = Entry("other-method", data, method);
    entry.payload = DeflateRaw(data);  // whatever the bytes, the method alone decides
    Archive archive(ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build());
    ASSERT_TRUE(archive.IsOpen()) << method;
    const Extraction result = archive.Extract("other-method");
    EXPECT_FALSE(result.extracted) << "method " << method;
    EXPECT_EQ(result.size, 0u) << "method " << method;
    ExpectGoodEntryExtracts(archive, "method " + std::to_string(method));
  }
}

TEST(UnzipFile, EntriesFlaggedAsEncryptedGiveNull) {
  // The data is plain and its CRC-32 right: only the flag tells, in either header.
  const Bytes data = MakeText(2000, 41);
  const HeaderPatch kPatches[] = {
      {"bit 0 in the central header", true, kCentralFlags, 0x0001, 2},
      {"bit 0 in the local header", false, kLocalFlags, 0x0001, 2},
      {"bits 0 and 6 in the central header", true, kCentralFlags, 0x0041, 2},
  };
  for (std::uint16_t method : {0, 8}) {
    for (const HeaderPatch& patch : kPatches) {
      const std::string what = std::string(patch.what) + ", method " + std::to_string(method);
      Archive archive(PatchedArchive(data, method, patch));
      ASSERT_TRUE(archive.IsOpen()) << what;
      const Extraction result = archive.Extract("victim.bin");
      EXPECT_FALSE(result.extracted) << what;
      EXPECT_EQ(result.size, 0u) << what;
      ExpectGoodEntryExtracts(archive, what);
    }
  }
}

// A CRC-32 changed in both headers, so that they still agree.
Bytes ArchiveWithCrc(const ZipEntrySpec& entry, std::uint32_t crc) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build(&layout);
  Put32(&bytes, layout.localHeaderOffsets[0] + kLocalCrc, crc);
  Put32(&bytes, layout.centralHeaderOffsets[0] + kCentralCrc, crc);
  return bytes;
}

TEST(UnzipFile, AWrongCrcGivesNullWithTheUncompressedSize) {
  const Bytes data = MakeText(3 * kChunk, 51);
  for (std::uint16_t method : {0, 8}) {
    Archive archive(ArchiveWithCrc(Entry("victim.bin", data, method), Crc32Of(data) ^ 0x00010000));
    ASSERT_TRUE(archive.IsOpen()) << method;
    const Extraction result = archive.Extract("victim.bin");
    EXPECT_FALSE(result.extracted) << "method " << method;
    EXPECT_EQ(result.size, data.size()) << "method " << method;
    ExpectGoodEntryExtracts(archive, "wrong CRC, method " + std::to_string(method));
  }
}

TEST(UnzipFile, DataShorterThanDeclaredGivesNullWithTheUncompressedSize) {
  const Bytes data = MakeText(20000, 61);
  const Bytes half(data.begin(), data.begin() + 10000);
  const Bytes fullStream = DeflateRaw(data);
  struct Case {
    const char* what;
    std::uint16_t method;
    Bytes payload;
  };
  const Case kCases[] = {
      {"deflate stream ending after half the bytes", 8, DeflateRaw(half)},
      {"deflate stream cut in the middle", 8, Bytes(fullStream.begin(), fullStream.begin() + fullStream.size() / 2)},
      {"deflate stream cut after its first 100 bytes", 8, Bytes(fullStream.begin(), fullStream.begin() + 100)},
      {"stored data of half the declared size", 0, half},
      {"stored data one byte short", 0, Bytes(data.begin(), data.end() - 1)},
      {"noise instead of a deflate stream", 8, MakeNoise(6000, 62)},
  };
  for (const Case& c : kCases) {
    ZipEntrySpec entry = Entry("victim.bin", data, c.method);
    entry.payload = c.payload;
    Archive archive(ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build());
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    const Extraction result = archive.Extract("victim.bin");
    EXPECT_FALSE(result.extracted) << c.what;
    EXPECT_EQ(result.size, data.size()) << c.what;
    ExpectGoodEntryExtracts(archive, c.what);
    // The entry left open by the short read is released by the next extraction.
    EXPECT_FALSE(archive.Extract("victim.bin").extracted) << c.what << ", again";
    ExpectGoodEntryExtracts(archive, std::string(c.what) + ", again");
  }
}

TEST(UnzipFile, DataLongerThanDeclaredDeliversOnlyTheDeclaredBytes) {
  const Bytes declared = MakeText(7000, 71);
  Bytes longer = declared;
  const Bytes tail = MakeText(5000, 72);
  longer.insert(longer.end(), tail.begin(), tail.end());
  struct Case {
    const char* what;
    std::uint16_t method;
    Bytes payload;
    std::uint32_t crc;
    bool extracts;
  };
  const Case kCases[] = {
      {"deflated, CRC-32 of the declared bytes", 8, DeflateRaw(longer), Crc32Of(declared), true},
      {"deflated, CRC-32 of the whole stream", 8, DeflateRaw(longer), Crc32Of(longer), false},
      {"stored, CRC-32 of the declared bytes", 0, longer, Crc32Of(declared), true},
      {"stored, CRC-32 of all the data", 0, longer, Crc32Of(longer), false},
  };
  for (const Case& c : kCases) {
    ZipEntrySpec entry = Entry("victim.bin", declared, c.method);
    entry.payload = c.payload;
    Archive archive(ArchiveWithCrc(entry, c.crc));
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    const Extraction result = archive.Extract("victim.bin");
    EXPECT_EQ(result.extracted, c.extracts) << c.what;
    EXPECT_EQ(result.size, declared.size()) << c.what;
    if (c.extracts) {
      EXPECT_TRUE(result.bytes == declared) << c.what << ": " << FirstDifference(result.bytes, declared);
    }
    ExpectGoodEntryExtracts(archive, c.what);
  }
}

TEST(UnzipFile, TheNextExtractionWorksAfterEveryKindOfFailure) {
  const Bytes data = MakeText(6000, 81);
  ZipEntrySpec shortStream = Entry("short-stream", data, 8);
  shortStream.payload = DeflateRaw(Bytes(data.begin(), data.begin() + 100));
  ZipEntrySpec shortStored = Entry("short-stored", data, 0);
  shortStored.payload = Bytes(data.begin(), data.begin() + 100);
  ZipEntrySpec bzip2 = Entry("bzip2", data, 12);
  bzip2.payload = data;
  ZipEntrySpec encrypted = Entry("encrypted", data, 8);
  encrypted.flags = 0x0001;
  ZipEntrySpec badCrc = Entry("bad-crc", data, 8);
  ZipLayout layout;
  Bytes bytes = ZipBuilder()
                    .Add(shortStream)
                    .Add(shortStored)
                    .Add(bzip2)
                    .Add(encrypted)
                    .Add(badCrc)
                    .Add(kGoodName, GoodData(), 8)
                    .Add("stored-good", data, 0)
                    .Build(&layout);
  Put32(&bytes, layout.localHeaderOffsets[4] + kLocalCrc, 1);
  Put32(&bytes, layout.centralHeaderOffsets[4] + kCentralCrc, 1);
  Archive archive(bytes);
  ASSERT_TRUE(archive.IsOpen());
  for (const char* failing : {"short-stream", "short-stored", "bzip2", "encrypted", "bad-crc", "missing"}) {
    for (const char* good : {"good.txt", "stored-good"}) {
      EXPECT_FALSE(archive.Extract(failing).extracted) << failing;
      const Extraction result = archive.Extract(good);
      const Bytes& expected = std::string(good) == kGoodName ? GoodData() : data;
      EXPECT_TRUE(result.bytes == expected) << good << " after " << failing << ": "
                                            << FirstDifference(result.bytes, expected);
    }
  }
}

TEST(UnzipFile, BuffersStayValidAfterTheArchiveIsClosed) {
  const Bytes stored = MakeNoise(5000, 91), deflated = MakeText(40000, 92);
  TempFile file(ZipBuilder().Add("stored", stored, 0).Add("deflated", deflated, 8).Build());
  HZIPARCHIVE archive = OpenZipFile(file.WidePath().c_str());
  ASSERT_NE(archive, nullptr);
  DWORD storedSize = 0, deflatedSize = 0;
  BYTE* storedBuffer = UnzipFile(archive, ToWide("stored").c_str(), &storedSize);
  BYTE* deflatedBuffer = UnzipFile(archive, ToWide("deflated").c_str(), &deflatedSize);
  CloseZipFile(archive);
  ASSERT_NE(storedBuffer, nullptr);
  ASSERT_NE(deflatedBuffer, nullptr);
  EXPECT_TRUE(Bytes(storedBuffer, storedBuffer + storedSize) == stored);
  EXPECT_TRUE(Bytes(deflatedBuffer, deflatedBuffer + deflatedSize) == deflated);
  CloseFile(storedBuffer);
  CloseFile(deflatedBuffer);
  CloseFile(nullptr);  // allowed, does nothing
}

TEST(UnzipFile, FindsEntriesByANameInAnyLetterCase) {
  ZipEntrySpec accented = Entry("\xC3\x84rger/\xC3\xA9t\xC3\xA9.txt", BytesOf("accented"));  // "Ärger/été.txt"
  accented.flags = 0x0800;
  Archive archive(ZipBuilder().Add("Images/Logo.BMP", BytesOf("logo")).Add(accented).Build());
  ASSERT_TRUE(archive.IsOpen());
  struct Case {
    const char* request;
    const char* expected;  // null: not found
  } const kCases[] = {
      {"Images/Logo.BMP", "logo"},
      {"images/logo.bmp", "logo"},
      {"IMAGES/LOGO.BMP", "logo"},
      {"iMaGeS/lOgO.bMp", "logo"},
      {"Images\\Logo.BMP", nullptr},  // separators are not folded
      {"Images/Logo.BMP ", nullptr},
      {"\xC3\xA4RGER/\xC3\x89T\xC3\x89.TXT", "accented"},  // "äRGER/ÉTÉ.TXT"
  };
  for (const Case& c : kCases) {
    const Extraction result = archive.Extract(c.request);
    if (c.expected == nullptr) {
      EXPECT_FALSE(result.extracted) << c.request;
      EXPECT_EQ(result.size, 0u) << c.request;
    } else {
      EXPECT_EQ(result.bytes, BytesOf(c.expected)) << c.request;
    }
  }
}

TEST(UnzipFile, NullHandleAndNullNameGiveNullAndSizeZero) {
  DWORD size = 77;
  EXPECT_EQ(UnzipFile(nullptr, ToWide("a").c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);
  Archive archive(ZipBuilder().Add("a", BytesOf("x")).Build());
  ASSERT_TRUE(archive.IsOpen());
  size = 77;
  EXPECT_EQ(UnzipFile(archive.Get(), nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

#else  // ZIPGFX_TEST_INTERNALS

using zipgfx::ARCHIVE_STATE;
using zipgfx::CUnzipBmp;
using zipgfx::INTERNAL_FILE_INFO;

// An archive opened through CUnzipBmp itself, with its file.
struct OpenArchive {
  explicit OpenArchive(const Bytes& archiveBytes) : bytes(archiveBytes), file(archiveBytes) {
    opened = archive.Open(file.WidePath().c_str()) != 0;
  }
  // A state of our own, ready, whose current entry is the central header at offset.
  void Select(ARCHIVE_STATE* state, std::size_t centralOffset) const {
    state->directoryReady = 1;
    std::memcpy(&state->currentEntry, bytes.data() + centralOffset, sizeof(INTERNAL_FILE_INFO));
  }
  Bytes bytes;
  TempFile file;
  CUnzipBmp archive;
  bool opened = false;
};

std::string Text(const zipgfx::WideString& name) {
  std::string out;
  for (WCHAR c : name) out.push_back(static_cast<char>(c));
  return out;
}

TEST(ExtractNextFile, VisitsEveryEntryOnceThenGivesNullWithoutTouchingTheName) {
  const Bytes one = BytesOf("first"), two = MakeText(20000, 2), three = MakeNoise(300, 3);
  OpenArchive open(ZipBuilder().Add("One.txt", one, 0).Add("two.txt", two, 8).Add("THREE.bin", three, 8).Build());
  ASSERT_TRUE(open.opened);
  std::set<std::string> seen;
  for (int call = 0; call < 3; ++call) {
    zipgfx::WideString name;
    DWORD size = 0;
    BYTE* buffer = open.archive.ExtractNextFile(&name, &size, call == 0);
    ASSERT_NE(buffer, nullptr) << "call " << call;
    const std::string key = Text(name);
    const Bytes& expected = key == "one.txt" ? one : key == "two.txt" ? two : three;
    EXPECT_TRUE(Bytes(buffer, buffer + size) == expected) << key;
    delete[] buffer;
    EXPECT_TRUE(seen.insert(key).second) << key << " visited twice";
  }
  EXPECT_EQ(seen, (std::set<std::string>{"one.txt", "two.txt", "three.bin"})) << "keys are the folded names";
  for (int call = 0; call < 2; ++call) {
    zipgfx::WideString name = ToWide("untouched");
    DWORD size = 5;
    EXPECT_EQ(open.archive.ExtractNextFile(&name, &size, FALSE), nullptr);
    EXPECT_EQ(Text(name), "untouched");
    EXPECT_EQ(size, 0u);
  }
  // Restarting begins again from the first entry.
  zipgfx::WideString name;
  DWORD size = 0;
  BYTE* buffer = open.archive.ExtractNextFile(&name, &size, TRUE);
  ASSERT_NE(buffer, nullptr);
  delete[] buffer;
  EXPECT_EQ(seen.count(Text(name)), 1u);
}

TEST(ExtractNextFile, GoesOnPastAFailedEntry) {
  ZipEntrySpec bzip2 = Entry("bzip2", MakeText(500, 1), 12);
  bzip2.payload = MakeText(500, 1);
  ZipEntrySpec shortStream = Entry("short", MakeText(5000, 2), 8);
  shortStream.payload = DeflateRaw(MakeText(100, 2));
  OpenArchive open(ZipBuilder().Add("a", BytesOf("a")).Add(bzip2).Add(shortStream).Add("b", BytesOf("b")).Build());
  ASSERT_TRUE(open.opened);
  std::set<std::string> extracted, failed;
  for (int call = 0; call < 4; ++call) {
    zipgfx::WideString name;
    DWORD size = 0;
    BYTE* buffer = open.archive.ExtractNextFile(&name, &size, call == 0);
    ASSERT_FALSE(name.empty()) << "call " << call << " ended the iteration early";
    (buffer != nullptr ? extracted : failed).insert(Text(name));
    delete[] buffer;
  }
  EXPECT_EQ(extracted, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(failed, (std::set<std::string>{"bzip2", "short"}));
  zipgfx::WideString name;
  DWORD size = 0;
  EXPECT_EQ(open.archive.ExtractNextFile(&name, &size, FALSE), nullptr);
  EXPECT_TRUE(name.empty());
}

TEST(ExtractNextFile, AnArchiveWithoutEntriesGivesNullAtOnce) {
  Bytes bytes = ZipBuilder().Build();
  bytes.insert(bytes.begin(), 'x');  // the end record may not stand at offset 0
  OpenArchive open(bytes);
  ASSERT_TRUE(open.opened);
  zipgfx::WideString name = ToWide("untouched");
  DWORD size = 3;
  EXPECT_EQ(open.archive.ExtractNextFile(&name, &size, TRUE), nullptr);
  EXPECT_EQ(Text(name), "untouched");
  EXPECT_EQ(size, 0u);
}

TEST(ExtractNextFile, APositionWithoutAHeaderEndsTheIteration) {
  // Nothing in the library enters a key without its header; the test puts one in the
  // archive's own index, at each position of the iteration in turn.
  const Bytes bytes = ZipBuilder().Add("a", BytesOf("a")).Add("b", BytesOf("b")).Add("c", BytesOf("c")).Build();
  for (int hole = 0; hole < 3; ++hole) {
    OpenArchive open(bytes);
    ASSERT_TRUE(open.opened);
    auto& index = const_cast<zipgfx::NameIndex&>(open.archive.GetNameIndex());
    zipgfx::NameIndex::Position position = index.Start();
    zipgfx::WideString key;
    const INTERNAL_FILE_INFO* header = nullptr;
    for (int step = 0; step <= hole; ++step) index.GetNext(&position, &key, &header);
    index.Insert(key.data(), key.size(), nullptr);

    for (int call = 0; call < hole; ++call) {
      zipgfx::WideString name;
      DWORD size = 0;
      BYTE* buffer = open.archive.ExtractNextFile(&name, &size, call == 0);
      EXPECT_NE(buffer, nullptr) << "hole at " << hole << ", call " << call;
      delete[] buffer;
    }
    zipgfx::WideString name;
    DWORD size = 5;
    EXPECT_EQ(open.archive.ExtractNextFile(&name, &size, hole == 0), nullptr) << "hole at " << hole;
    EXPECT_EQ(size, 0u) << "hole at " << hole;
    for (int call = 0; call < 2; ++call) {
      name = ToWide("untouched");
      EXPECT_EQ(open.archive.ExtractNextFile(&name, &size, FALSE), nullptr) << "hole at " << hole << ", after it";
      EXPECT_EQ(Text(name), "untouched") << "hole at " << hole << ": the iteration has ended";
    }
  }
}

TEST(CheckLocalHeader, ReportsBadHeaderForEachMismatchAndTheLocalLengthsAlways) {
  const Bytes data = MakeText(3000, 4);
  ZipEntrySpec entry = Entry("entry.txt", data, 8);
  entry.localExtra = Bytes(12, 0xAB);
  ZipLayout layout;
  const Bytes good = ZipBuilder().Add(entry).Build(&layout);
  const std::size_t local = layout.localHeaderOffsets[0];
  struct Case {
    const char* what;
    std::size_t field;
    std::uint32_t value;
    int width;
    std::int32_t result;
  } const kCases[] = {
      {"nothing changed", 0, 0x04034b50, 4, zipgfx::UNZIP_OK},
      {"signature", 0, 0x02014b50, 4, zipgfx::UNZIP_BAD_HEADER},
      {"method", kLocalMethod, 0, 2, zipgfx::UNZIP_BAD_HEADER},
      {"CRC-32", kLocalCrc, 0, 4, zipgfx::UNZIP_BAD_HEADER},
      {"compressed size", kLocalCompressed, 0, 4, zipgfx::UNZIP_BAD_HEADER},
      {"uncompressed size", kLocalUncompressed, 0, 4, zipgfx::UNZIP_BAD_HEADER},
      {"name length", kLocalNameLength, 8, 2, zipgfx::UNZIP_BAD_HEADER},
      {"encrypted flag", kLocalFlags, 1, 2, zipgfx::UNZIP_BAD_HEADER},
      {"version needed (not compared)", 4, 63, 2, zipgfx::UNZIP_OK},
      {"time and date (not compared)", 10, 0xFFFFFFFF, 4, zipgfx::UNZIP_OK},
      {"name bytes (not compared)", 30, 0x58585858, 4, zipgfx::UNZIP_OK},
  };
  for (const Case& c : kCases) {
    Bytes bytes = good;
    if (c.width == 2) {
      Put16(&bytes, local + c.field, static_cast<std::uint16_t>(c.value));
    } else {
      Put32(&bytes, local + c.field, c.value);
    }
    OpenArchive open(bytes);
    ASSERT_TRUE(open.opened) << c.what;
    ARCHIVE_STATE state{};
    open.Select(&state, layout.centralHeaderOffsets[0]);
    std::uint32_t lengths = 0;
    EXPECT_EQ(open.archive.CheckLocalHeader(&state, &lengths), c.result)
        << c.what << ": " << zipgfx::DescribeUnzipResult(open.archive.CheckLocalHeader(&state, &lengths));
    const std::uint32_t expectedLengths = Get16(bytes, local + kLocalNameLength) + 12u;
    EXPECT_EQ(lengths, expectedLengths) << c.what;
  }
}

TEST(CheckLocalHeader, RefusesMethodsOtherThanStoredAndDeflatedEvenWhenBothHeadersAgree) {
  ZipEntrySpec entry = Entry("lzma", MakeText(100, 1), 14);
  entry.payload = MakeText(100, 1);
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  std::uint32_t lengths = 0;
  EXPECT_EQ(open.archive.CheckLocalHeader(&state, &lengths), zipgfx::UNZIP_BAD_HEADER);
  EXPECT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_BAD_HEADER);
  EXPECT_FALSE(state.openEntry);
}

TEST(EntryOperations, RefuseToWorkWithoutAReadyStateOrAnOpenEntry) {
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add("a", BytesOf("abc")).Build(&layout));
  ASSERT_TRUE(open.opened);
  BYTE buffer[4];
  EXPECT_EQ(open.archive.OpenCurrentEntry(nullptr), zipgfx::UNZIP_BAD_STATE);
  ARCHIVE_STATE notReady{};
  EXPECT_EQ(open.archive.OpenCurrentEntry(&notReady), zipgfx::UNZIP_BAD_STATE);
  EXPECT_EQ(open.archive.ReadCurrentEntry(nullptr, buffer, 4), zipgfx::UNZIP_BAD_STATE);
  EXPECT_EQ(open.archive.ReadCurrentEntry(&notReady, buffer, 4), zipgfx::UNZIP_BAD_STATE);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&notReady), zipgfx::UNZIP_BAD_STATE);

  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, buffer, 0), 0) << "length 0 reads nothing";
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, buffer, 4), 3) << "never more than the entry holds";
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, buffer, 4), 0) << "nothing left";
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_BAD_STATE) << "closed already";
}

TEST(ReadCurrentEntry, FetchesStoredDataInChunksOf16KiB) {
  const Bytes data = MakeNoise(2 * kChunk + 5000, 5);
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add("three-chunks", data, 0).Build(&layout));
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  const std::uint32_t dataOffset = layout.localHeaderOffsets[0] + 30 + 12;
  EXPECT_EQ(state.openEntry->fetchOffset, dataOffset);
  EXPECT_EQ(state.openEntry->compressedLeft, data.size());
  Bytes out(data.size());
  // Each step: bytes asked for, then what is left to fetch and what is left in the buffer.
  struct Step {
    std::uint32_t length;
    std::uint32_t compressedLeft, availIn;
  } const kSteps[] = {
      {1, 2 * kChunk + 5000 - kChunk, kChunk - 1},  // first chunk fetched
      {kChunk - 1, kChunk + 5000, 0},                // used up, no new fetch
      {1, 5000, kChunk - 1},                         // second chunk
      {kChunk, 0, 4999},                             // third chunk: the remainder
      {kChunk, 0, 0},                                // only what is left is delivered
  };
  std::size_t delivered = 0;
  for (const Step& step : kSteps) {
    const std::int32_t count = open.archive.ReadCurrentEntry(&state, out.data() + delivered,
                                                             static_cast<std::uint32_t>(step.length));
    ASSERT_GE(count, 0);
    delivered += static_cast<std::size_t>(count);
    EXPECT_EQ(state.openEntry->compressedLeft, step.compressedLeft) << "after " << delivered << " bytes";
    EXPECT_EQ(state.openEntry->stream.avail_in, step.availIn) << "after " << delivered << " bytes";
    EXPECT_EQ(state.openEntry->fetchOffset, dataOffset + data.size() - step.compressedLeft);
  }
  EXPECT_EQ(delivered, data.size());
  EXPECT_EQ(state.openEntry->uncompressedLeft, 0u);
  EXPECT_TRUE(out == data) << FirstDifference(out, data);
  EXPECT_EQ(state.openEntry->runningCrc, Crc32Of(data));
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
}

TEST(ReadCurrentEntry, StoredDataShorterThanDeclaredEndsWithWhatWasThere) {
  const Bytes data = MakeNoise(3 * kChunk, 9);
  struct Case {
    std::size_t stored;  // bytes of data present: the compressed size
    std::uint32_t part;  // bytes asked for by each read
  } const kCases[] = {
      {0, 1000},
      {5000, 1000},
      {5000, 7000},
      {kChunk + 1000, 7000},        // the second read takes the second chunk
      {2 * kChunk, kChunk},         // ends on a chunk boundary
      {2 * kChunk + 1, 3 * kChunk}, // all of it asked for at once

  };
  for (const Case& c : kCases) {
    const std::string what = std::to_string(c.stored) + " of " + std::to_string(data.size()) + " bytes, read " +
                             std::to_string(c.part) + " at a time";
    ZipEntrySpec entry = Entry("short", data, 0);
    entry.payload = Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.stored));
    ZipLayout layout;
    OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
    ASSERT_TRUE(open.opened) << what;
    ARCHIVE_STATE state{};
    open.Select(&state, layout.centralHeaderOffsets[0]);
    ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK) << what;
    Bytes out(data.size());
    std::size_t delivered = 0;
    for (int read = 0; read < 100; ++read) {
      const std::size_t wanted = std::min<std::size_t>(c.part, c.stored - delivered);
      const std::int32_t count = open.archive.ReadCurrentEntry(&state, out.data() + delivered, c.part);
      ASSERT_EQ(count, static_cast<std::int32_t>(wanted)) << what << ", read " << read;
      if (count == 0) break;
      delivered += static_cast<std::size_t>(count);
    }
    EXPECT_EQ(delivered, c.stored) << what;
    EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), c.part), 0) << what << ": once more";
    EXPECT_TRUE(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(delivered)) == entry.payload) << what;
    EXPECT_EQ(state.openEntry->compressedLeft, 0u) << what;
    EXPECT_EQ(state.openEntry->uncompressedLeft, data.size() - c.stored) << what;
    // Bytes are still missing: the CRC-32 is not compared.
    EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << what;
  }
}

TEST(ReadCurrentEntry, PassesZlibErrorsThrough) {
  const Bytes data = MakeText(20000, 6);
  const Bytes stream = DeflateRaw(data);
  struct Case {
    const char* what;
    Bytes payload;
    std::int32_t result;
  } const kCases[] = {
      {"input ends inside the stream", Bytes(stream.begin(), stream.begin() + stream.size() / 2), Z_BUF_ERROR},
      {"reserved block type", Bytes{0x07, 0x00, 0x00, 0x00}, Z_DATA_ERROR},
  };
  for (const Case& c : kCases) {
    ZipEntrySpec entry = Entry("bad", data, 8);
    entry.payload = c.payload;
    ZipLayout layout;
    OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
    ASSERT_TRUE(open.opened) << c.what;
    ARCHIVE_STATE state{};
    open.Select(&state, layout.centralHeaderOffsets[0]);
    ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK) << c.what;
    Bytes out(data.size());
    EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), static_cast<std::uint32_t>(out.size())), c.result)
        << c.what;
    // Bytes are still missing: the CRC-32 is not compared.
    EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << c.what;
  }
}

TEST(CloseCurrentEntry, ReportsACrcErrorOnlyWhenEveryByteWasDelivered) {
  const Bytes data = MakeText(5000, 7);
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("entry", data, 8).Build(&layout);
  Put32(&bytes, layout.localHeaderOffsets[0] + kLocalCrc, 0xBADC0DE);
  Put32(&bytes, layout.centralHeaderOffsets[0] + kCentralCrc, 0xBADC0DE);
  OpenArchive open(bytes);
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  Bytes out(data.size());
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  ASSERT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), 100), 100);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << "100 of 5000 bytes";
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  ASSERT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), static_cast<std::uint32_t>(out.size())), 5000);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_CRC_ERROR);
  EXPECT_FALSE(state.openEntry);
  EXPECT_TRUE(out == data) << "the bytes themselves were right";
}

TEST(ExtractFile, LeavesTheEntryOpenOnlyAfterAShortRead) {
  const Bytes data = MakeText(5000, 8);
  ZipEntrySpec shortEntry = Entry("short", data, 8);
  shortEntry.payload = DeflateRaw(Bytes(data.begin(), data.begin() + 1000));
  ZipEntrySpec encrypted = Entry("encrypted", data, 0);
  encrypted.flags = 1;
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add(shortEntry).Add("bad-crc", data, 8).Add(encrypted).Add("good", data, 0).Build(&layout);
  Put32(&bytes, layout.localHeaderOffsets[1] + kLocalCrc, 1);
  Put32(&bytes, layout.centralHeaderOffsets[1] + kCentralCrc, 1);
  OpenArchive open(bytes);
  ASSERT_TRUE(open.opened);
  const ARCHIVE_STATE& state = open.archive.GetArchiveState();
  struct Case {
    const char* name;
    bool extracts;
    DWORD size;
    bool leftOpen;
  } const kCases[] = {
      {"short", false, 5000, true},       {"good", true, 5000, false},     {"short", false, 5000, true},
      {"bad-crc", false, 5000, false},    {"short", false, 5000, true},    {"encrypted", false, 0, false},
      {"short", false, 5000, true},       {"missing", false, 0, true},     {"good", true, 5000, false},
  };
  for (const Case& c : kCases) {
    DWORD size = 1;
    BYTE* buffer = open.archive.ExtractFile(ToWide(c.name).c_str(), &size);
    EXPECT_EQ(buffer != nullptr, c.extracts) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(static_cast<bool>(state.openEntry), c.leftOpen) << c.name;
    delete[] buffer;
  }
  // The current entry is the last one looked up, whether it extracted or not.
  DWORD size = 0;
  EXPECT_EQ(open.archive.ExtractFile(ToWide("bad-crc").c_str(), &size), nullptr);
  EXPECT_EQ(std::memcmp(&state.currentEntry, bytes.data() + layout.centralHeaderOffsets[1], 46), 0);
  // Close releases an entry left open.
  EXPECT_EQ(open.archive.ExtractFile(ToWide("short").c_str(), &size), nullptr);
  EXPECT_TRUE(state.openEntry);
  open.archive.Close();
  EXPECT_FALSE(state.openEntry);
  EXPECT_EQ(open.archive.ExtractFile(ToWide("good").c_str(), &size), nullptr) << "no view any more";
  EXPECT_EQ(size, 0u);
}

#endif  // ZIPGFX_TEST_INTERNALS

}  // namespace
