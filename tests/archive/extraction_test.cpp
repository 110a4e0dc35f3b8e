// Extracting entries from archives built byte by byte, through the exports as a host
// calls them. extraction_internals_test holds what the exports cannot show.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

constexpr std::size_t kSixteenKiB = 16384;

struct Extraction {
  bool extracted = false;  // a non-null buffer came back
  // Kept apart from bytes.size() because a failure also reports through it: 0 when a header is
  // refused, the declared uncompressed size when the data turns out bad.
  DWORD size = 0;
  Bytes bytes;
};

// Owns both the temporary file and the handle opened on it. Copying is deleted because two copies
// would close the same handle twice.
class Archive {
 public:
  // The file has to exist before its path is opened, which holds because file_ is declared before
  // handle_. A failed open leaves a null handle, so tests assert IsOpen() before extracting.
  explicit Archive(const Bytes& bytes) : file_(bytes), handle_(OpenZipFile(file_.WidePath().c_str())) {}
  ~Archive() { CloseZipFile(handle_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  bool IsOpen() const { return handle_ != nullptr; }
  HZIPARCHIVE Get() const { return handle_; }

  // Copies the library's buffer into the result and releases it before returning, so callers own
  // plain values and have nothing to free. A test that needs the buffer itself must call UnzipFile
  // directly.
  Extraction Extract(const std::string& utf8Name) const {
    Extraction result;
    // Preset to a value that no test expects, so an UnzipFile that returns without writing the
    // size fails the size checks instead of passing by chance.
    result.size = 0xDEADBEEF;
    BYTE* buffer = UnzipFile(handle_, ToWide(utf8Name).c_str(), &result.size);
    if (buffer != nullptr) {
      // Recorded separately because an empty entry also leaves bytes empty; the non-null pointer
      // is what tells it from a failure.
      result.extracted = true;
      // Trusts the size just written to be the buffer's length. For an empty entry the range is
      // empty and nothing is read through the pointer.
      result.bytes.assign(buffer, buffer + result.size);
      CloseFile(buffer);
    }
    return result;
  }

 private:
  // Must stay declared above handle_: members are initialised in this order, and the constructor
  // opens the handle from this file's path. The destructor body closes the handle before the file
  // object goes.
  TempFile file_;
  HZIPARCHIVE handle_;
};

// Every failing case shares its archive with this entry, which must extract after it.
const std::string kGoodName = "good.txt";
// Called afresh both when an archive is built and when a result is compared, so the same size and
// seed must give the same bytes on every call.
Bytes GoodData() { return MakeText(3000, 99); }

// Call it after the extraction under test, on an archive that contains kGoodName. It uses EXPECT
// rather than ASSERT, so the caller's loop goes on to its remaining cases, and what names the case
// in the message.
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
      Entry("empty.txt", {}),    Entry("folder/", {}),
      Entry("deep/folder/", {}), Entry("deflated-empty.txt", {}, 8),  // a final empty block: 2 bytes of data
      folderWithDescriptor,      deflatedNoData,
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

TEST(UnzipFile, ExtractsStoredAndDeflatedEntriesFromOneByteToManyPages) {
  struct Case {
    const char* what;
    Bytes data;
    std::uint16_t method;
  };
  const Case kCases[] = {
      {"stored, one byte", MakeNoise(1, 1), 0},
      {"stored, 16 KiB", MakeNoise(kSixteenKiB, 2), 0},
      {"stored, 16 KiB and a byte", MakeNoise(kSixteenKiB + 1, 3), 0},
      {"stored, 37,768 bytes", MakeNoise(2 * kSixteenKiB + 5000, 4), 0},
      {"stored, 48 KiB", MakeNoise(3 * kSixteenKiB, 5), 0},
      {"deflated text, 144 KiB", MakeText(9 * kSixteenKiB, 6), 8},
      {"deflated noise, 39,768 bytes", MakeNoise(2 * kSixteenKiB + 7000, 7), 8},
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
  bool centralBit3;     // flag bit 3 also in the central header
  bool clearLocalBit3;  // flag bit 3 cleared in the local header, zeros left in place
  bool garbageLocal;    // the local CRC-32 and sizes hold neither zeros nor the true values
  // Expected outcome. The two false rows are those whose local header has bit 3 clear while its
  // zeros disagree with the central values.
  bool extracts;
};

// With bit 3 set in the local header, its CRC-32 and sizes are not held against the central ones,
// whatever they contain. With the bit clear they are compared, so the zeros written for a streamed
// entry count as a mismatch.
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
    // Makes the builder write the streamed form: bit 3 set, zeros in the local header and the real
    // values after the data. The patches below then start from that form.
    entry.dataDescriptor = true;
    ZipLayout layout;
    Bytes bytes = ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build(&layout);
    // Offsets are indexed in the order of the Add calls, so 0 is the described entry and 1 the
    // good one.
    const std::size_t local = layout.localHeaderOffsets[0], central = layout.centralHeaderOffsets[0];
    // Overwrites the whole 16-bit flags field, so any other flag set on the entry would be lost
    // along with bit 3.
    if (!c.centralBit3) Patch16(&bytes, central + kCentralFlags, 0);
    if (c.clearLocalBit3) Patch16(&bytes, local + kLocalFlags, 0);
    // None of these values fits the 5000-byte entry, yet it must still extract, because bit 3
    // remains set in the local header.
    if (c.garbageLocal) {
      Patch32(&bytes, local + kLocalCrc, 0x12345678);
      Patch32(&bytes, local + kLocalCompressed, 0xFFFFFFFF);
      Patch32(&bytes, local + kLocalUncompressed, 7);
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
  bool central;       // patch the central header, else the local one
  std::size_t field;  // offset inside that header
  std::uint32_t value;
  int width;  // 2 or 4 bytes
};

// Changes one header and leaves the other as built, so the two disagree in exactly that field. The
// victim is added first and the good entry second, which keeps the good entry's own headers
// untouched.
Bytes PatchedArchive(const Bytes& data, std::uint16_t method, const HeaderPatch& patch) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("victim.bin", data, method).Add(kGoodName, GoodData(), 8).Build(&layout);
  const std::size_t at = (patch.central ? layout.centralHeaderOffsets[0] : layout.localHeaderOffsets[0]) + patch.field;
  if (patch.width == 2) {
    // Keeps the low 16 bits, so a 2-byte patch needs a value of at most 0xFFFF.
    Patch16(&bytes, at, static_cast<std::uint16_t>(patch.value));
  } else {
    Patch32(&bytes, at, patch.value);
  }
  return bytes;
}

TEST(UnzipFile, LocalHeadersThatDoNotMatchGiveNullAndSizeZero) {
  const Bytes data = MakeText(4000, 21);
  // Values are chosen against what the builder writes for this entry: the signature differs from
  // 0x04034b50 in its last byte, 4001 is one more than the 4000 bytes of data, and 9 and 11
  // surround the 10 letters of "victim.bin".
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
    // The mismatch is found before the declared size is handed out, unlike the failures in the
    // data itself, which report that size.
    EXPECT_EQ(result.size, 0u) << patch.what;
    ExpectGoodEntryExtracts(archive, patch.what);
  }
}

// The start of the data must be worked out from the local header's own extra length. The central
// length may differ and would point to the wrong byte.
TEST(UnzipFile, LocalExtraFieldsMayDifferFromTheCentralOnes) {
  const Bytes data = MakeText(4000, 22);
  ZipEntrySpec longer = Entry("longer-local-extra", data, 8);
  // A 4-byte record header announcing 9 bytes, 13 in all, against 4 + 5 = 9 in the central header.
  // The data starts at 30 + 18 + 13 = 61 bytes into the entry; the central length would give 57,
  // inside the extra field.
  longer.localExtra = Bytes{0x55, 0x54, 9, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8};
  longer.centralExtra = Bytes{0x55, 0x54, 5, 0, 3, 1, 2, 3, 4};
  ZipEntrySpec centralOnly = Entry("central-extra-only", data, 0);
  // Not a well-formed record: its length field would read 0xEEEE, far more than the 40 bytes
  // present. The entry must extract all the same, and using this length for the local header would
  // skip 40 bytes of data.
  centralOnly.centralExtra = Bytes(40, 0xEE);
  Archive archive(ZipBuilder().Add(longer).Add(centralOnly).Build());
  ASSERT_TRUE(archive.IsOpen());
  for (const char* name : {"longer-local-extra", "central-extra-only"}) {
    const Extraction result = archive.Extract(name);
    EXPECT_TRUE(result.bytes == data) << name << ": " << FirstDifference(result.bytes, data);
  }
}

// Writers that put the sizes or the local header offset into a ZIP64 extra field
// saturate those fields and give their values there, in the format's order, only for
// the fields they saturate; a local field holds both sizes, at their places even where
// only one is saturated (or, from some writers, the saturated one alone). Each entry
// extracts, and is compared with its local header after both headers' values are taken in.
TEST(UnzipFile, TakesSizesAndOffsetsFromZip64ExtraFields) {
  const std::uint8_t kSizes = kZip64Uncompressed | kZip64Compressed;
  const std::uint8_t kAll = kZip64Uncompressed | kZip64Compressed | kZip64LocalOffset;
  struct Case {
    const char* what;
    std::uint8_t central;
    std::uint8_t local;
    bool dataDescriptor;
    // The local uncompressed size written as it is, though its value stays in the field.
    bool localUncompressedPlain = false;
  } const kCases[] = {
      {"central uncompressed size, local sizes (zip -fz)", kZip64Uncompressed, kSizes, false},
      {"every central field, local sizes (an entry beyond 4 GiB)", kAll, kSizes, false},
      {"central sizes and disk, no local field", kSizes | kZip64Disk, 0, false},
      {"central compressed size alone", kZip64Compressed, 0, false},
      {"central local header offset alone", kZip64LocalOffset, 0, false},
      {"central offset and disk", kZip64LocalOffset | kZip64Disk, 0, false},
      {"local sizes alone", 0, kSizes, false},
      {"local compressed size alone, only its value in the field", 0, kZip64Compressed, false},
      {"local uncompressed size alone", 0, kZip64Uncompressed, false},
      {"local compressed size alone, both sizes in the field", 0, kSizes, false, true},
      {"streamed: local sizes of 0 and a data descriptor", kZip64Uncompressed, kSizes, true},
  };
  const Bytes text = MakeText(3 * kSixteenKiB, 23), noise = MakeNoise(kSixteenKiB + 10, 24);
  for (const Case& c : kCases) {
    for (std::uint16_t method : {0, 8}) {
      const std::string what = std::string(c.what) + (method == 8 ? ", deflated" : ", stored");
      const Bytes& data = method == 8 ? text : noise;
      ZipEntrySpec entry = Entry("zip64.bin", data, method);
      entry.centralZip64 = c.central;
      entry.localZip64 = c.local;
      entry.dataDescriptor = c.dataDescriptor;
      entry.localExtra = Bytes{0x55, 0x54, 5, 0, 3, 1, 2, 3, 4};  // another field after it
      // The good entry first, so that the offset in the extra field is not 0.
      ZipLayout layout;
      Bytes bytes = ZipBuilder().Add(kGoodName, GoodData(), 8).Add(entry).Build(&layout);
      if (c.localUncompressedPlain) {
        Patch32(&bytes, layout.localHeaderOffsets[1] + kLocalUncompressed, static_cast<std::uint32_t>(data.size()));
      }
      Archive archive(bytes);
      ASSERT_TRUE(archive.IsOpen()) << what;
      const Extraction result = archive.Extract("zip64.bin");
      EXPECT_TRUE(result.extracted) << what;
      EXPECT_EQ(result.size, data.size()) << what;
      EXPECT_TRUE(result.bytes == data) << what << ": " << FirstDifference(result.bytes, data);
      ExpectGoodEntryExtracts(archive, what);
    }
  }
}

// Unlike the cases where the two headers name different methods, the spec here carries a single
// method for the entry, so the refusal comes from the method and not from a mismatch.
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
  // Each patch marks one header, so a flag in either is enough for refusal. 0x0041 is bit 0 plus
  // bit 6, 1 + 64; bit 6 must not hide bit 0.
  const HeaderPatch kPatches[] = {
      {"bit 0 in the central header", true, kCentralFlags, 0x0001, 2},
      {"bit 0 in the local header", false, kLocalFlags, 0x0001, 2},
      {"bits 0 and 6 in the central header", true, kCentralFlags, 0x0041, 2},
  };
  // Stored and deflated are both tried because this data would extract correctly under either
  // method if the flag were ignored.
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
  // Since both headers carry the same wrong value, the comparison between them passes and the
  // failure can come only from checking the extracted data. The entry passed in becomes index 0.
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build(&layout);
  Patch32(&bytes, layout.localHeaderOffsets[0] + kLocalCrc, crc);
  Patch32(&bytes, layout.centralHeaderOffsets[0] + kCentralCrc, crc);
  return bytes;
}

TEST(UnzipFile, AWrongCrcGivesNullWithTheUncompressedSize) {
  const Bytes data = MakeText(3 * kSixteenKiB, 51);
  for (std::uint16_t method : {0, 8}) {
    Archive archive(ArchiveWithCrc(Entry("victim.bin", data, method), Crc32Of(data) ^ 0x00010000));
    ASSERT_TRUE(archive.IsOpen()) << method;
    const Extraction result = archive.Extract("victim.bin");
    EXPECT_FALSE(result.extracted) << "method " << method;
    EXPECT_EQ(result.size, data.size()) << "method " << method;
    ExpectGoodEntryExtracts(archive, "wrong CRC, method " + std::to_string(method));
  }
}

// The specs are made from the full 20000 bytes, so size and CRC-32 describe those, and payload
// then replaces what is actually written. The headers agree with each other, and the shortage
// shows only while reading.
TEST(UnzipFile, DataShorterThanDeclaredGivesNullWithTheUncompressedSize) {
  const Bytes data = MakeText(20000, 61);
  const Bytes half(data.begin(), data.begin() + 10000);
  const Bytes fullStream = DeflateRaw(data);
  struct Case {
    const char* what;
    std::uint16_t method;
    Bytes payload;
  };
  // The cuts fail in different ways: the first stream ends properly but yields 10000 of 20000
  // bytes, the next two stop before their end, and the stored ones run out of input. The noise
  // fails as a stream and not by its length.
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

// Stored data longer than its size gives the declared bytes when their CRC-32 is the
// stored one. A deflate stream must end at the declared size: one that goes on is
// refused whatever the CRC-32, since the whole stream is inflated in one call that
// stops before the match which would pass the end.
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
      {"deflated, CRC-32 of the declared bytes", 8, DeflateRaw(longer), Crc32Of(declared), false},
      {"deflated, one byte more, CRC-32 of the declared bytes", 8,
       DeflateRaw(Bytes(longer.begin(), longer.begin() + 7001)), Crc32Of(declared), false},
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
  // Damaged streams: a reserved block type, and a stream whose second half is noise,
  // which fails after the decompressor has built its tables.
  ZipEntrySpec reserved = Entry("reserved-block", data, 8);
  reserved.payload = Bytes{0x07, 0xFF, 0xFF};
  ZipEntrySpec damaged = Entry("damaged", data, 8);
  damaged.payload = DeflateRaw(data);
  const Bytes noise = MakeNoise(damaged.payload->size() / 2, 82);
  std::copy(noise.begin(), noise.end(), damaged.payload->end() - static_cast<std::ptrdiff_t>(noise.size()));
  ZipLayout layout;
  Bytes bytes = ZipBuilder()
                    .Add(shortStream)
                    .Add(shortStored)
                    .Add(bzip2)
                    .Add(encrypted)
                    .Add(badCrc)
                    .Add(kGoodName, GoodData(), 8)
                    .Add("stored-good", data, 0)
                    .Add(reserved)
                    .Add(damaged)
                    .Build(&layout);
  Patch32(&bytes, layout.localHeaderOffsets[4] + kLocalCrc, 1);
  Patch32(&bytes, layout.centralHeaderOffsets[4] + kCentralCrc, 1);
  Archive archive(bytes);
  ASSERT_TRUE(archive.IsOpen());
  for (const char* failing :
       {"short-stream", "short-stored", "bzip2", "encrypted", "bad-crc", "reserved-block", "damaged", "missing"}) {
    for (const char* good : {"good.txt", "stored-good"}) {
      EXPECT_FALSE(archive.Extract(failing).extracted) << failing;
      const Extraction result = archive.Extract(good);
      const Bytes& expected = std::string(good) == kGoodName ? GoodData() : data;
      EXPECT_TRUE(result.bytes == expected)
          << good << " after " << failing << ": " << FirstDifference(result.bytes, expected);
    }
  }
}

// Calls the exports directly because Archive::Extract copies and frees the buffer, which would
// leave nothing to look at after closing.
TEST(UnzipFile, BuffersStayValidAfterTheArchiveIsClosed) {
  const Bytes stored = MakeNoise(5000, 91), deflated = MakeText(40000, 92);
  TempFile file(ZipBuilder().Add("stored", stored, 0).Add("deflated", deflated, 8).Build());
  HZIPARCHIVE archive = OpenZipFile(file.WidePath().c_str());
  ASSERT_NE(archive, nullptr);
  DWORD storedSize = 0, deflatedSize = 0;
  BYTE* storedBuffer = UnzipFile(archive, ToWide("stored").c_str(), &storedSize);
  BYTE* deflatedBuffer = UnzipFile(archive, ToWide("deflated").c_str(), &deflatedSize);
  // Closed before the assertions, since a failing ASSERT returns from the test and would otherwise
  // leave the handle open. Everything read below is read after the close.
  CloseZipFile(archive);
  ASSERT_NE(storedBuffer, nullptr);
  ASSERT_NE(deflatedBuffer, nullptr);
  EXPECT_TRUE(Bytes(storedBuffer, storedBuffer + storedSize) == stored);
  EXPECT_TRUE(Bytes(deflatedBuffer, deflatedBuffer + deflatedSize) == deflated);
  // Closing the archive does not release the buffers; each one still needs its own CloseFile.
  CloseFile(storedBuffer);
  CloseFile(deflatedBuffer);
  CloseFile(nullptr);  // allowed, does nothing
}

TEST(UnzipFile, FindsEntriesByANameInAnyLetterCase) {
  ZipEntrySpec accented = Entry("\xC3\x84rger/\xC3\xA9t\xC3\xA9.txt", BytesOf("accented"));  // "Ärger/été.txt"
  // Bit 11 marks the name as UTF-8. Without it the format reads names as code page 437, where C3
  // 84 are two characters and not one letter with a small form.
  accented.flags = 0x0800;
  Archive archive(
      ZipBuilder().Add("Images/Logo.BMP", BytesOf("logo")).Add(accented).Add("a[1].txt", BytesOf("bracket")).Build());
  ASSERT_TRUE(archive.IsOpen());
  // The entries hold different contents, so comparing the bytes also proves that the right entry
  // was found, not merely that some entry was.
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
      {"A[1].TXT", "bracket"},
      {"a{1].txt", nullptr},  // '[' and '{' lie 0x20 apart, like a capital and its small letter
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

// The size is optional: a host that knows it, or does not need it, passes null.
TEST(UnzipFile, ANullSizeStillGivesTheBuffer) {
  const Bytes data = MakeText(5000, 31);
  Archive archive(ZipBuilder().Add("stored.txt", data).Add("deflated.txt", data, 8).Build());
  ASSERT_TRUE(archive.IsOpen());
  for (const char* name : {"stored.txt", "deflated.txt"}) {
    // Goes around Archive::Extract, which passes a size pointer on every call.
    BYTE* buffer = UnzipFile(archive.Get(), ToWide(name).c_str(), nullptr);
    ASSERT_NE(buffer, nullptr) << name;
    // Without a size the length must come from the expected data: this reads data.size() bytes
    // from the buffer and cannot notice a longer one.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer)) << name;
    CloseFile(buffer);
  }
  // The failure path must cope with the null pointer too, since failures otherwise write 0 through
  // it.
  EXPECT_EQ(UnzipFile(archive.Get(), ToWide("missing.txt").c_str(), nullptr), nullptr);
}

TEST(UnzipFile, NullHandleAndNullNameGiveNullAndSizeZero) {
  // A nonzero start value, so that the check for 0 proves the call wrote it.
  DWORD size = 77;
  EXPECT_EQ(UnzipFile(nullptr, ToWide("a").c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);
  // A valid handle is needed here so that the null name is the only thing wrong with the second
  // call.
  Archive archive(ZipBuilder().Add("a", BytesOf("x")).Build());
  ASSERT_TRUE(archive.IsOpen());
  // Set again because the first call left 0 behind, which would let the second check pass even if
  // nothing were written.
  size = 77;
  EXPECT_EQ(UnzipFile(archive.Get(), nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

// A deflate stream made bit by bit: Huffman codes from their first bit, every other
// field from its lowest bit, as the format packs them.
class DeflateBits {
 public:
  void Field(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
  }
  // A symbol of the fixed literal/length code, and of the fixed distance code.
  void LiteralOrLength(int symbol) {
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    Code(0xC0 + symbol - 280, 8);
  }
  void Distance(int symbol) { Code(symbol, 5); }
  // A stored block that is not the last, with its bytes.
  void Stored(const Bytes& data) {
    Field(0, 3);
    used_ = 0;
    Append16(&bytes_, static_cast<std::uint16_t>(data.size()));
    Append16(&bytes_, static_cast<std::uint16_t>(~data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  const Bytes& Stream() const { return bytes_; }

 private:
  void Code(std::uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Bit(std::uint32_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (bit << used_));
    used_ = (used_ + 1) % 8;
  }
  Bytes bytes_;
  int used_ = 0;
};

// Deflate reserves the literal/length symbols 286 and 287 and the distance symbols 30
// and 31. libdeflate reads the first two as a length of 258, as 285, and the others as
// 29 (a distance of 24,577 and up); zlib refuses them. The library keeps libdeflate's
// reading: such a stream extracts when its CRC-32 matches.
TEST(UnzipFile, ReservedDeflateCodesReadAsTheirNeighbours) {
  const Bytes history = MakeText(24577, 91);
  struct Case {
    const char* what;
    Bytes stream;
    Bytes expected;
  };
  std::vector<Case> cases;
  for (int length : {286, 287}) {
    DeflateBits bits;
    bits.Field(1, 1);  // the last block, fixed codes
    bits.Field(1, 2);
    bits.LiteralOrLength('A');
    bits.LiteralOrLength(length);
    bits.Distance(0);  // 1 back
    bits.LiteralOrLength(256);
    cases.push_back({length == 286 ? "length symbol 286" : "length symbol 287", bits.Stream(), Bytes(259, 'A')});
  }
  {
    DeflateBits bits;
    bits.Stored(history);
    bits.Field(1, 1);
    bits.Field(1, 2);
    for (int distance : {30, 31}) {
      bits.LiteralOrLength(257);  // 3 bytes
      bits.Distance(distance);
      bits.Field(0, 13);  // 24,577 back
    }
    bits.LiteralOrLength(256);
    Bytes expected = history;
    expected.insert(expected.end(), history.begin(), history.begin() + 6);
    cases.push_back({"distance symbols 30 and 31", bits.Stream(), expected});
  }
  for (const Case& c : cases) {
    ZipEntrySpec entry = Entry("victim.bin", c.expected, 8);
    entry.payload = c.stream;
    Archive archive(ZipBuilder().Add(entry).Add(kGoodName, GoodData(), 8).Build());
    ASSERT_TRUE(archive.IsOpen()) << c.what;
    const Extraction result = archive.Extract("victim.bin");
    EXPECT_TRUE(result.extracted) << c.what;
    EXPECT_TRUE(result.bytes == c.expected) << c.what << ": " << FirstDifference(result.bytes, c.expected);
    ExpectGoodEntryExtracts(archive, c.what);
  }
}

}  // namespace
