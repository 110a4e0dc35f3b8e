// The entry operations themselves, over archives built byte by byte, for what the
// exports cannot show: ExtractNextFile, the open entry, the copy out of the view, the
// result codes and the check that each refusal comes from.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/unzip.h"
#include "bitmap/unzip_bmp.h"
#include "support/check_printers.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// Read lengths and data sizes below are built from this, so that reads fall just short of, on and
// past multiples of 16384 bytes.
constexpr std::size_t kSixteenKiB = 16384;

using zipgfx::ARCHIVE_STATE;
using zipgfx::CUnzipBmp;
using zipgfx::ExtractCheck;
using zipgfx::INTERNAL_FILE_INFO;

// An archive opened through CUnzipBmp itself, with its file.
struct OpenArchive {
  // The file is written from the bytes before the body opens the archive on it. A failed open
  // doesn't throw: it leaves opened false, so a test has to assert opened before it uses the
  // archive.
  explicit OpenArchive(const Bytes& archiveBytes) : bytes(archiveBytes), file(archiveBytes) {
    opened = archive.Open(file.WidePath().c_str()) != 0;
  }
  // A state of our own, ready, whose current entry is the central header at offset,
  // with its extra field.
  void Select(ARCHIVE_STATE* state, std::size_t centralOffset) const {
    // The entry operations answer UNZIP_BAD_STATE for a state where this is 0, so a zeroed
    // ARCHIVE_STATE is not enough.
    state->directoryReady = 1;
    // The struct is filled with the header's raw bytes, so its fields hold whatever a test patched
    // into the central header, saturated sizes included.
    std::memcpy(&state->currentEntry, bytes.data() + centralOffset, sizeof(INTERNAL_FILE_INFO));
    // The extra field follows the fixed header and the name. For "zip64.txt" it starts 9 bytes
    // after the fixed part ends.
    const std::size_t extra = centralOffset + kCentralHeaderSize + Get16(bytes, centralOffset + kCentralNameLength);
    state->currentExtra = zipgfx::ByteReader(bytes.data() + extra, Get16(bytes, centralOffset + kCentralExtraLength));
  }
  // The order of these members matters: the file is made before the archive opens it, and
  // destruction runs in reverse, so the archive goes before its file.
  Bytes bytes;
  TempFile file;
  CUnzipBmp archive;
  bool opened = false;
};

// Narrows each character to its low byte, which keeps ASCII names intact but would turn U+251C
// into 0x1C. Names beyond ASCII are therefore compared as wide strings.
std::string Text(const zipgfx::WideString& name) {
  std::string out;
  for (WCHAR c : name) out.push_back(static_cast<char>(c));
  return out;
}

// The order of the walk is not assumed: the name that comes back picks the expected bytes, and a
// set collects the names.
TEST(ExtractNextFile, VisitsEveryEntryOnceThenGivesNullWithoutTouchingTheName) {
  const Bytes one = BytesOf("first"), two = MakeText(20000, 2), three = MakeNoise(300, 3);
  // The sizes differ, 5, 20000 and 300 bytes, and both methods occur, so data returned under the
  // wrong name would not compare equal. The capitals show that names come back folded to lower
  // case.
  OpenArchive open(ZipBuilder().Add("One.txt", one, 0).Add("two.txt", two, 8).Add("THREE.bin", three, 8).Build());
  ASSERT_TRUE(open.opened);
  std::set<std::string> seen;
  for (int call = 0; call < 3; ++call) {
    zipgfx::WideString name;
    DWORD size = 0;
    // Restart is passed on the first call alone. Passing it again would begin the walk anew and
    // give the first entry a second time.
    BYTE* buffer = open.archive.ExtractNextFile(&name, &size, call == 0);
    ASSERT_NE(buffer, nullptr) << "call " << call;
    const std::string key = Text(name);
    // An unknown name falls through to the third entry's bytes, but the set compared after the
    // loop would still expose it.
    const Bytes& expected = key == "one.txt" ? one : key == "two.txt" ? two : three;
    EXPECT_TRUE(Bytes(buffer, buffer + size) == expected) << key;
    delete[] buffer;
    EXPECT_TRUE(seen.insert(key).second) << key << " visited twice";
  }
  EXPECT_EQ(seen, (std::set<std::string>{"one.txt", "two.txt", "three.bin"})) << "keys are the folded names";
  // Two calls, because the end has to last: asking again without a restart must not wrap round to
  // the first entry. The size starts at 5 to show that it is set to 0, while the name is left
  // alone.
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
  // Which entry comes first is left open here. The last line asks just that its name is one of the
  // three already seen.
  BYTE* buffer = open.archive.ExtractNextFile(&name, &size, TRUE);
  ASSERT_NE(buffer, nullptr);
  delete[] buffer;
  EXPECT_EQ(seen.count(Text(name)), 1u);
}

// A name without bit 11 that reads as UTF-8 is found by both readings, but the walk
// visits its entry once, under the name the archive gives it.
TEST(ExtractNextFile, VisitsAnEntryWithASecondReadingOnceUnderItsName) {
  // With false a.txt is added before the accented entry and with true after it, so the result
  // can't hang on one order of insertion.
  for (bool secondReadingLast : {false, true}) {
    ZipBuilder builder;
    if (!secondReadingLast) builder.Add("a.txt", BytesOf("a"));
    // The literal is split because a hex escape takes in all the hex digits that follow: joined
    // up, the "e" of "e.txt" would become part of \x9F.
    builder.Add(
        "gr\xC3\xBC\xC3\x9F"
        "e.txt",
        BytesOf("utf-8 bytes"));  // "grüße.txt", no flag
    if (secondReadingLast) builder.Add("a.txt", BytesOf("a"));
    OpenArchive open(builder.Build());
    ASSERT_TRUE(open.opened);
    EXPECT_EQ(open.archive.GetNameIndex().Count(), 3u) << "two names and a second reading";
    // A multiset keeps duplicates, so an entry visited under the same name twice would make the
    // final comparison fail, where a plain set would hide it.
    std::multiset<zipgfx::WideString> visited;
    for (BOOL restart = TRUE;; restart = FALSE) {
      zipgfx::WideString name = ToWide("untouched");
      DWORD size = 0;
      BYTE* buffer = open.archive.ExtractNextFile(&name, &size, restart);
      // Null alone does not mean the end, since a failed entry gives null too. The untouched name
      // is what tells the two apart.
      if (buffer == nullptr) {
        EXPECT_EQ(Text(name), "untouched") << "the walk ended";
        break;
      }
      delete[] buffer;
      visited.insert(name);
      // This also bounds the loop, which has no other limit: a walk that kept giving entries would
      // stop at the third.
      ASSERT_LE(visited.size(), 2u);
    }
    // Code page 437: 0xC3 is U+251C, 0xBC U+255D, 0x9F U+0192.
    const zipgfx::WideString oem = ToWide(
        "gr\xE2\x94\x9C\xE2\x95\x9D\xE2\x94\x9C\xC6\x92"
        "e.txt");
    EXPECT_EQ(visited, (std::multiset<zipgfx::WideString>{ToWide("a.txt"), oem}));
  }
}

// A failed entry gives a null buffer but still fills in its name, and the walk then moves on. A
// caller must look at the name, not the buffer, to know whether entries remain.
TEST(ExtractNextFile, GoesOnPastAFailedEntry) {
  ZipEntrySpec bzip2 = Entry("bzip2", MakeText(500, 1), 12);
  // The payload is plain text under method 12. It need not be a real bzip2 stream, since the entry
  // is expected to fail in any case.
  bzip2.payload = MakeText(500, 1);
  ZipEntrySpec shortStream = Entry("short", MakeText(5000, 2), 8);
  // The headers declare 5000 bytes while the stream inflates to 100, so this entry fails while its
  // data is read and not for its method.
  shortStream.payload = DeflateRaw(MakeText(100, 2));
  OpenArchive open(ZipBuilder().Add("a", BytesOf("a")).Add(bzip2).Add(shortStream).Add("b", BytesOf("b")).Build());
  ASSERT_TRUE(open.opened);
  std::set<std::string> extracted, failed;
  for (int call = 0; call < 4; ++call) {
    zipgfx::WideString name;
    DWORD size = 0;
    BYTE* buffer = open.archive.ExtractNextFile(&name, &size, call == 0);
    // The name is a new empty string on each pass, so a name left from the call before can't be
    // mistaken for this call's result.
    ASSERT_FALSE(name.empty()) << "call " << call << " ended the iteration early";
    (buffer != nullptr ? extracted : failed).insert(Text(name));
    delete[] buffer;
  }
  EXPECT_EQ(extracted, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(failed, (std::set<std::string>{"bzip2", "short"}));
  zipgfx::WideString name;
  DWORD size = 0;
  // The fifth call, after four entries of which two failed, is the true end: null again, but this
  // time the name stays empty.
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
  // Even a call that restarts the walk meets the end at once here, and it keeps the rule for the
  // end: size set to 0, name unchanged.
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
    // The accessor gives a const reference, and the cast lets the test alter the very index that
    // ExtractNextFile walks. A changed copy would have no effect on the walk.
    auto& index = const_cast<zipgfx::NameIndex&>(open.archive.GetNameIndex());
    zipgfx::NameIndex::Position position = index.Start();
    zipgfx::WideString key;
    const INTERNAL_FILE_INFO* header = nullptr;
    // Takes hole + 1 steps, so key ends up as the key at position hole: one step for hole 0, three
    // for hole 2.
    for (int step = 0; step <= hole; ++step) index.GetNext(&position, &key, &header);
    // The key is already in the index, so this is meant to swap its header for null and leave its
    // place in the walk as it was. The counts of calls below depend on that.
    index.Insert(key.data(), key.size(), nullptr);

    // The entries before the hole must still extract. With hole 0 this loop does not run, which is
    // why the call after it passes hole == 0 as its restart.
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
    // The walk does not resume behind the hole. With hole 0 the two entries after it are never
    // given, although their headers are intact.
    for (int call = 0; call < 2; ++call) {
      name = ToWide("untouched");
      EXPECT_EQ(open.archive.ExtractNextFile(&name, &size, FALSE), nullptr) << "hole at " << hole << ", after it";
      EXPECT_EQ(Text(name), "untouched") << "hole at " << hole << ": the iteration has ended";
    }
  }
}

// One result code for every mismatch, and a reason of its own for each.
TEST(CheckLocalHeader, ReportsBadHeaderForEachMismatchAndTheLocalLengthsAlways) {
  const Bytes data = MakeText(3000, 4);
  ZipEntrySpec entry = Entry("entry.txt", data, 8);
  // The central header gets no such field, so the two extra lengths differ and that alone must not
  // be refused. It also makes the reported length 9 + 12 = 21, which shows that both parts are
  // added.
  entry.localExtra = Bytes(12, 0xAB);
  ZipLayout layout;
  const Bytes good = ZipBuilder().Add(entry).Build(&layout);
  const std::size_t local = layout.localHeaderOffsets[0];
  // A case overwrites width bytes at offset field of the local header with value. The central
  // header stays as built, so a refusal comes from the local side alone.
  struct Case {
    const char* what;
    std::size_t field;
    std::uint32_t value;
    int width;
    std::int32_t result;
    ExtractCheck why;
  } const kCases[] = {
      {"nothing changed", 0, kLocalHeaderSignature, 4, zipgfx::UNZIP_OK, ExtractCheck::kOk},
      {"signature", 0, kCentralHeaderSignature, 4, zipgfx::UNZIP_BAD_HEADER, ExtractCheck::kLocalSignature},
      {"method", kLocalMethod, 0, 2, zipgfx::UNZIP_BAD_HEADER, ExtractCheck::kMethodsDiffer},
      {"CRC-32", kLocalCrc, 0, 4, zipgfx::UNZIP_BAD_HEADER, ExtractCheck::kLocalCrcDiffers},
      {"compressed size", kLocalCompressed, 0, 4, zipgfx::UNZIP_BAD_HEADER, ExtractCheck::kLocalCompressedSizeDiffers},
      {"uncompressed size", kLocalUncompressed, 0, 4, zipgfx::UNZIP_BAD_HEADER,
       ExtractCheck::kLocalUncompressedSizeDiffers},
      {"local ZIP64 size without its field", kLocalUncompressed, 0xFFFFFFFF, 4, zipgfx::UNZIP_BAD_HEADER,
       ExtractCheck::kLocalZip64Values},
      {"name length", kLocalNameLength, 8, 2, zipgfx::UNZIP_BAD_HEADER, ExtractCheck::kLocalNameLengthDiffers},
      {"encrypted flag", kLocalFlags, 1, 2, zipgfx::UNZIP_BAD_HEADER, ExtractCheck::kEncrypted},
      {"extra length past the end", kLocalExtraLength, 0xFFFF, 2, zipgfx::UNZIP_BAD_HEADER,
       ExtractCheck::kLocalNamePastEnd},
      {"version needed (not compared)", 4, 63, 2, zipgfx::UNZIP_OK, ExtractCheck::kOk},
      {"time and date (not compared)", 10, 0xFFFFFFFF, 4, zipgfx::UNZIP_OK, ExtractCheck::kOk},
      {"name bytes (not compared)", 30, 0x58585858, 4, zipgfx::UNZIP_OK, ExtractCheck::kOk},
  };
  // Every case patches a new copy of the good archive, so that a change can't carry over into the
  // next case and hide its reason.
  for (const Case& c : kCases) {
    Bytes bytes = good;
    if (c.width == 2) {
      // The width has to match the field. Writing four bytes over a two-byte field would change
      // its neighbour too, and another check might then refuse the entry first.
      Patch16(&bytes, local + c.field, static_cast<std::uint16_t>(c.value));
    } else {
      Patch32(&bytes, local + c.field, c.value);
    }
    // The archive opens in spite of the damaged local header. The mismatch comes to light when the
    // entry itself is checked.
    OpenArchive open(bytes);
    ASSERT_TRUE(open.opened) << c.what;
    ARCHIVE_STATE state{};
    open.Select(&state, layout.centralHeaderOffsets[0]);
    std::uint32_t lengths = 0;
    // The second call runs just when the expectation fails, to put the result into words for the
    // message.
    EXPECT_EQ(open.archive.CheckLocalHeader(&state, &lengths), c.result)
        << c.what << ": " << zipgfx::DescribeUnzipResult(open.archive.CheckLocalHeader(&state, &lengths));
    EXPECT_EQ(state.extractCheck, c.why) << c.what;
    // Worked out from the patched bytes, since the lengths are reported as they stand even when
    // the header is refused: 9 + 65535 = 65544 for the extra length past the end, 8 + 12 = 20 for
    // the changed name length.
    const std::uint32_t expectedLengths =
        Get16(bytes, local + kLocalNameLength) + Get16(bytes, local + kLocalExtraLength);
    EXPECT_EQ(lengths, expectedLengths) << c.what;
  }
}

// Sizes and offsets saturated in the headers are taken from their ZIP64 fields before
// anything is compared or read; without those values the entry is refused.
TEST(CheckLocalHeader, ComparesTheHeadersAfterTheirZip64FieldsAreTakenIn) {
  const Bytes data = MakeText(3000, 5);
  ZipEntrySpec entry = Entry("zip64.txt", data, 8);
  // The central field carries both sizes and the offset of the local header. A local header has no
  // offset of its own, so its field carries the two sizes alone.
  entry.centralZip64 = kZip64Uncompressed | kZip64Compressed | kZip64LocalOffset;
  entry.localZip64 = kZip64Uncompressed | kZip64Compressed;
  ZipLayout layout;
  // The entry placed first moves the ZIP64 entry's local header away from offset 0, so its offset
  // has to be taken from the field to be right.
  OpenArchive open(ZipBuilder().Add("first", BytesOf("1")).Add(entry).Build(&layout));
  ASSERT_TRUE(open.opened);
  const std::size_t central = layout.centralHeaderOffsets[1], local = layout.localHeaderOffsets[1];
  ARCHIVE_STATE state{};
  open.Select(&state, central);
  std::uint32_t lengths = 0;
  ASSERT_EQ(open.archive.CheckLocalHeader(&state, &lengths), zipgfx::UNZIP_OK);
  // The 20 bytes are the field's 4-byte header and two 8-byte sizes.
  EXPECT_EQ(lengths, 9u + 20u) << "the name and the local ZIP64 field";
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  // The compressed size is the second value in the field: 4 bytes of header and 8 of uncompressed
  // size come first, hence 12. Reading 32 bits takes its low half.
  EXPECT_EQ(state.openEntry->compressedLeft, Get32(open.bytes, layout.localZip64Offsets[1] + 12));
  EXPECT_EQ(state.openEntry->uncompressedLeft, data.size());
  // The data starts after the fixed local header, the name and the local extra field, which is why
  // CheckLocalHeader hands back those lengths.
  EXPECT_EQ(state.openEntry->fetchOffset, local + kLocalHeaderSize + lengths);
  Bytes out(data.size());
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), static_cast<std::uint32_t>(out.size())),
            static_cast<std::int32_t>(data.size()));
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
  EXPECT_TRUE(out == data) << FirstDifference(out, data);

  // A copy of the header without its extra field has saturated fields and no values.
  ARCHIVE_STATE bare{};
  open.Select(&bare, central);
  // Select has just set the extra field, so it must be emptied after that call and not before.
  bare.currentExtra = zipgfx::ByteReader();
  EXPECT_EQ(open.archive.CheckLocalHeader(&bare, &lengths), zipgfx::UNZIP_BAD_HEADER);
  EXPECT_EQ(bare.extractCheck, ExtractCheck::kCentralZip64Values);
  // Opening runs into the same refusal as the check called directly, and a refused entry leaves
  // nothing open that would need closing.
  EXPECT_EQ(open.archive.OpenCurrentEntry(&bare), zipgfx::UNZIP_BAD_HEADER);
  EXPECT_FALSE(bare.openEntry);
}

// Agreement between the headers is not enough: method 14 stands in both, and the entry is still
// refused, with a reason other than kMethodsDiffer.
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
  EXPECT_EQ(state.extractCheck, ExtractCheck::kUnsupportedMethod);
  // The refusal comes at opening, so no read ever gets to see data of a method that can't be
  // decoded.
  EXPECT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_BAD_HEADER);
  EXPECT_FALSE(state.openEntry);
}

TEST(EntryOperations, RefuseToWorkWithoutAReadyStateOrAnOpenEntry) {
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add("a", BytesOf("abc")).Build(&layout));
  ASSERT_TRUE(open.opened);
  BYTE buffer[4];
  EXPECT_EQ(open.archive.OpenCurrentEntry(nullptr), zipgfx::UNZIP_BAD_STATE);
  // Zeroed, so directoryReady is 0. This covers a state that exists but isn't ready, apart from
  // the null pointer above.
  ARCHIVE_STATE notReady{};
  EXPECT_EQ(open.archive.OpenCurrentEntry(&notReady), zipgfx::UNZIP_BAD_STATE);
  EXPECT_EQ(open.archive.ReadCurrentEntry(nullptr, buffer, 4), zipgfx::UNZIP_BAD_STATE);
  EXPECT_EQ(open.archive.ReadCurrentEntry(&notReady, buffer, 4), zipgfx::UNZIP_BAD_STATE);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&notReady), zipgfx::UNZIP_BAD_STATE);

  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  // Asking for 0 bytes gives the same 0 as a finished entry, so a 0 means the end only when
  // something was asked for.
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, buffer, 0), 0) << "length 0 reads nothing";
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, buffer, 4), 3) << "never more than the entry holds";
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, buffer, 4), 0) << "nothing left";
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
  // The state is still ready here, so this refusal comes from the missing open entry and not from
  // directoryReady.
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_BAD_STATE) << "closed already";
}

// A stored entry is a checked copy out of the view: each read copies what it asks for
// from where the last one stopped, and no more than the entry has left.
TEST(ReadCurrentEntry, CopiesStoredDataOutOfTheViewAsAskedFor) {
  const Bytes data = MakeNoise(2 * kSixteenKiB + 5000, 5);
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add("stored", data, 0).Build(&layout));
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  // The 6 is the length of the name "stored". The entry has no local extra field, so its data
  // follows the name directly.
  const std::uint32_t dataOffset = layout.localHeaderOffsets[0] + kLocalHeaderSize + 6;
  EXPECT_EQ(state.openEntry->fetchOffset, dataOffset);
  EXPECT_EQ(state.openEntry->compressedLeft, data.size());
  Bytes out(data.size());
  // Each step: bytes asked for, and the count that must come back.
  struct Step {
    // The counts add up to the whole entry: 1 + 16383 + 16384 + 5000 = 37768. The first two reads
    // together end on 16384, so the copy is resumed once at an odd offset and once at a round one.
    std::uint32_t length, count;
  } const kSteps[] = {
      {1, 1},
      {kSixteenKiB - 1, kSixteenKiB - 1},
      {kSixteenKiB, kSixteenKiB},
      {kSixteenKiB, 5000},  // only what is left
      {kSixteenKiB, 0},     // nothing left
  };
  std::size_t delivered = 0;
  for (const Step& step : kSteps) {
    // In the fourth step out has room for just 5000 of the 16384 bytes asked for, and in the last
    // for none. The read stays inside the buffer because it is limited to what the entry has left.
    const std::int32_t count = open.archive.ReadCurrentEntry(&state, out.data() + delivered, step.length);
    ASSERT_EQ(count, static_cast<std::int32_t>(step.count)) << "after " << delivered << " bytes";
    delivered += step.count;
    EXPECT_EQ(state.openEntry->fetchOffset, dataOffset + delivered);
    // For a stored entry both counters fall by the same amount as the offset rises, since a
    // compressed byte is an uncompressed byte.
    EXPECT_EQ(state.openEntry->compressedLeft, data.size() - delivered);
    EXPECT_EQ(state.openEntry->uncompressedLeft, data.size() - delivered);
  }
  EXPECT_TRUE(out == data) << FirstDifference(out, data);
  // The CRC-32 is built up read by read, so four reads of unequal length must end on the same
  // value as one pass over the whole data.
  EXPECT_EQ(state.openEntry->runningCrc, Crc32Of(data));
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
}

// Data beyond the declared size is never delivered, however much a read asks for.
TEST(ReadCurrentEntry, CopiesNoMoreOfAStoredEntryThanItDeclares) {
  // The entry declares the 3 bytes of "abc", but its payload, and so its compressed size, is 5
  // bytes.
  ZipEntrySpec entry = Entry("three", BytesOf("abc"), 0);
  entry.payload = BytesOf("abcde");
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  ASSERT_EQ(state.openEntry->compressedLeft, 5u);
  // Filled with x so that a byte written past the third would show: the expected result is
  // "abcxx".
  Bytes out(5, 'x');
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), 5), 3);
  EXPECT_TRUE(out == BytesOf("abcxx"));
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), 5), 0) << "nothing left";
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
}

// The reverse case: the headers declare 49152 bytes and fewer are stored. Reads give what is there
// and then 0, never an error, so a caller has to compare the total with the declared size.
TEST(ReadCurrentEntry, StoredDataShorterThanDeclaredEndsWithWhatWasThere) {
  const Bytes data = MakeNoise(3 * kSixteenKiB, 9);
  struct Case {
    std::size_t stored;  // bytes of data present: the compressed size
    std::uint32_t part;  // bytes asked for by each read
  } const kCases[] = {
      {0, 1000},
      {5000, 1000},
      {5000, 7000},
      {kSixteenKiB + 1000, 7000},              // reads that pass 16 KiB
      {2 * kSixteenKiB, kSixteenKiB},          // the data ends where a read does
      {2 * kSixteenKiB + 1, 3 * kSixteenKiB},  // all of it asked for at once
  };
  for (const Case& c : kCases) {
    const std::string what = std::to_string(c.stored) + " of " + std::to_string(data.size()) + " bytes, read " +
                             std::to_string(c.part) + " at a time";
    ZipEntrySpec entry = Entry("short", data, 0);
    // The payload is cut from the front of data, while the declared size and CRC-32 remain those
    // of the full 49152 bytes.
    entry.payload = Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.stored));
    ZipLayout layout;
    OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
    ASSERT_TRUE(open.opened) << what;
    ARCHIVE_STATE state{};
    open.Select(&state, layout.centralHeaderOffsets[0]);
    ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK) << what;
    Bytes out(data.size());
    std::size_t delivered = 0;
    // The limit stops a read that never comes to 0. The longest case needs six reads: five of 1000
    // bytes and the one that gives 0.
    for (int read = 0; read < 100; ++read) {
      // For 17384 bytes stored and 7000 asked for, the reads give 7000, 7000, 3384 and then 0.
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
    // What stays here is the shortfall: 44152 for 5000 of 49152 bytes. It is the sign that the
    // entry came up short, as compressedLeft is 0 by then.
    EXPECT_EQ(state.openEntry->uncompressedLeft, data.size() - c.stored) << what;
    // Bytes are still missing: the CRC-32 is not compared.
    EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << what;
  }
}

TEST(ReadCurrentEntry, ReportsInflateFailuresWithTheirCodes) {
  const Bytes data = MakeText(20000, 6);
  const Bytes stream = DeflateRaw(data);
  // One byte more than the entry will declare, the smallest overrun the inflate must notice.
  Bytes longer = data;
  longer.push_back('!');
  struct Case {
    const char* what;
    Bytes payload;
    std::int32_t result;
    std::uint32_t extra = 0;  // bytes the read asks for beyond the declared size
  } const kCases[] = {
      // The decompressor tells an input that ends inside the stream from a damaged
      // stream no better than by this one code.
      {"input ends inside the stream", Bytes(stream.begin(), stream.begin() + stream.size() / 2),
       zipgfx::UNZIP_DATA_ERROR},
      {"reserved block type", Bytes{0x07, 0x00, 0x00, 0x00}, zipgfx::UNZIP_DATA_ERROR},
      {"stream one byte longer than the declared size", DeflateRaw(longer), zipgfx::UNZIP_BUF_ERROR},
      // The declared size bounds the inflate, not the caller's buffer.
      {"stream one byte longer, read into a buffer one byte longer", DeflateRaw(longer), zipgfx::UNZIP_BUF_ERROR, 1},
  };
  for (const Case& c : kCases) {
    ZipEntrySpec entry = Entry("bad", data, 8);
    // Just the payload is replaced: the headers go on declaring the size of the 20000 bytes of
    // data.
    entry.payload = c.payload;
    ZipLayout layout;
    OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
    ASSERT_TRUE(open.opened) << c.what;
    ARCHIVE_STATE state{};
    open.Select(&state, layout.centralHeaderOffsets[0]);
    // Opening succeeds for all of these, because it looks at the headers and not at the stream.
    // The damage shows at the first read.
    ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK) << c.what;
    Bytes out(data.size() + c.extra);
    EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), static_cast<std::uint32_t>(out.size())), c.result)
        << c.what;
    // A failed inflate uses up the entry. The error is reported once and the next read gives 0, as
    // at a normal end, so a caller that drops the first result can't get it back.
    EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), static_cast<std::uint32_t>(out.size())), 0)
        << c.what << ": inflated once, nothing more to give";
    // Bytes are still missing: the CRC-32 is not compared.
    EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << c.what;
  }
}

// A deflated entry is inflated whole by one read: a shorter read gets nothing and
// leaves the entry as it was; then a read of all of it delivers it, with trailing
// bytes after the stream left unread.
TEST(ReadCurrentEntry, InflatesADeflatedEntryWholeOrNotAtAll) {
  const Bytes data = MakeText(3 * kSixteenKiB, 12);
  ZipEntrySpec entry = Entry("deflated", data, 8);
  const Bytes stream = DeflateRaw(data);
  Bytes payload = stream;
  // The four bytes count towards the compressed size, so the stream ends before the entry's data
  // does.
  payload.insert(payload.end(), {'t', 'a', 'i', 'l'});
  entry.payload = payload;
  ZipLayout layout;
  OpenArchive open(ZipBuilder().Add(entry).Build(&layout));
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  // Kept from before the first read, to show that the refused reads don't move the position.
  const std::uint32_t dataOffset = state.openEntry->fetchOffset;
  Bytes out(data.size() + 10);
  // The last length is one byte short of the entry, the closest a read can come and still be
  // refused.
  for (std::uint32_t part :
       {1u, static_cast<std::uint32_t>(kSixteenKiB), static_cast<std::uint32_t>(data.size() - 1)}) {
    // The code is the one an overlong stream gives, but here the entry isn't used up: the buffer
    // was too short, and a later read with enough room still delivers everything.
    EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), part), zipgfx::UNZIP_BUF_ERROR) << part;
    EXPECT_EQ(state.openEntry->uncompressedLeft, data.size()) << part;
    EXPECT_EQ(state.openEntry->fetchOffset, dataOffset) << part;
  }
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), static_cast<std::uint32_t>(out.size())),
            static_cast<std::int32_t>(data.size()))
      << "a larger buffer takes the declared size";
  EXPECT_TRUE(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(data.size())) == data);
  EXPECT_EQ(state.openEntry->uncompressedLeft, 0u);
  EXPECT_EQ(state.openEntry->compressedLeft, 4u) << "the trailing bytes";
  // The position moves by what the inflate consumed, not by the whole compressed size, so it stops
  // at the first of the four trailing bytes.
  EXPECT_EQ(state.openEntry->fetchOffset, dataOffset + stream.size());
  EXPECT_EQ(state.openEntry->runningCrc, Crc32Of(data));
  EXPECT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), 100), 0) << "nothing left";
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK);
}

TEST(CloseCurrentEntry, ReportsACrcErrorOnlyWhenEveryByteWasDelivered) {
  const Bytes data = MakeText(5000, 7);
  // Each entry's CRC-32 is wrong; the first two deliver 100 of their 5000 bytes.
  ZipEntrySpec shortStream = Entry("short-stream", data, 8);
  shortStream.payload = DeflateRaw(Bytes(data.begin(), data.begin() + 100));
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add(shortStream).Add("stored", data, 0).Add("entry", data, 8).Build(&layout);
  // The same wrong value goes into both headers. With just one of them changed, the header check
  // would refuse the entry as kLocalCrcDiffers and no data would be read.
  for (std::size_t i = 0; i < 3; ++i) {
    Patch32(&bytes, layout.localHeaderOffsets[i] + kLocalCrc, 0xBADC0DE);
    Patch32(&bytes, layout.centralHeaderOffsets[i] + kCentralCrc, 0xBADC0DE);
  }
  OpenArchive open(bytes);
  ASSERT_TRUE(open.opened);
  ARCHIVE_STATE state{};
  Bytes out(data.size());
  const std::uint32_t whole = static_cast<std::uint32_t>(out.size());
  open.Select(&state, layout.centralHeaderOffsets[0]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  // A stream that ends properly but too early is no error to the read: it returns the 100 bytes it
  // got.
  ASSERT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), whole), 100);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << "a stream of 100 of 5000 bytes";
  open.Select(&state, layout.centralHeaderOffsets[1]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  // Here the data is all present and the caller stops early. Closing treats this like the short
  // stream: 4900 bytes are outstanding, so the CRC-32 says nothing yet.
  ASSERT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), 100), 100);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_OK) << "100 of 5000 stored bytes";
  open.Select(&state, layout.centralHeaderOffsets[2]);
  ASSERT_EQ(open.archive.OpenCurrentEntry(&state), zipgfx::UNZIP_OK);
  ASSERT_EQ(open.archive.ReadCurrentEntry(&state, out.data(), whole), 5000);
  EXPECT_EQ(open.archive.CloseCurrentEntry(&state), zipgfx::UNZIP_CRC_ERROR);
  // A CRC error is a result and not a refusal to close: the entry is released all the same and
  // must not be closed again.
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
  // Both headers get the wrong CRC-32 so that they agree, and the entry fails after its data is
  // inflated, as kCrcMismatch.
  Patch32(&bytes, layout.localHeaderOffsets[1] + kLocalCrc, 1);
  Patch32(&bytes, layout.centralHeaderOffsets[1] + kCentralCrc, 1);
  OpenArchive open(bytes);
  ASSERT_TRUE(open.opened);
  // A reference to the archive's own state, so the checks below see what each call has just left
  // behind.
  const ARCHIVE_STATE& state = open.archive.GetArchiveState();
  // In a row, size is the declared size once the headers have passed, even if the data then fails,
  // and 0 when the entry is refused or not found.
  struct Case {
    const char* name;
    bool extracts;
    DWORD size;
    bool leftOpen;
    ExtractCheck why;
  } const kCases[] = {
      {"short", false, 5000, true, ExtractCheck::kStreamEndsEarly},
      {"good", true, 5000, false, ExtractCheck::kOk},
      {"short", false, 5000, true, ExtractCheck::kStreamEndsEarly},
      {"bad-crc", false, 5000, false, ExtractCheck::kCrcMismatch},
      {"short", false, 5000, true, ExtractCheck::kStreamEndsEarly},
      {"encrypted", false, 0, false, ExtractCheck::kEncrypted},
      {"short", false, 5000, true, ExtractCheck::kStreamEndsEarly},
      {"missing", false, 0, true, ExtractCheck::kNotFound},
      {"good", true, 5000, false, ExtractCheck::kOk},
  };
  // The rows share one archive and their order matters: "short" leaves an entry open, and the row
  // after it shows what becomes of that entry. "missing" leaves it open, since the lookup fails
  // before anything is released, while "good", "bad-crc" and "encrypted" end with nothing open.
  for (const Case& c : kCases) {
    DWORD size = 1;
    BYTE* buffer = open.archive.ExtractFile(ToWide(c.name).c_str(), &size);
    EXPECT_EQ(buffer != nullptr, c.extracts) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(static_cast<bool>(state.openEntry), c.leftOpen) << c.name;
    EXPECT_EQ(open.archive.GetExtractCheck(), c.why) << c.name;
    delete[] buffer;
  }
  // The current entry is the last one looked up, whether it extracted or not.
  DWORD size = 0;
  EXPECT_EQ(open.archive.ExtractFile(ToWide("bad-crc").c_str(), &size), nullptr);
  // Compares the 46 bytes of the fixed central header, patched CRC-32 included, so the state must
  // hold the header as it stands in the file.
  EXPECT_EQ(std::memcmp(&state.currentEntry, bytes.data() + layout.centralHeaderOffsets[1], 46), 0);
  // Close releases an entry left open.
  EXPECT_EQ(open.archive.ExtractFile(ToWide("short").c_str(), &size), nullptr);
  EXPECT_TRUE(state.openEntry);
  // The state is read through the same reference afterwards: Close empties it but the archive
  // object lives on, and a later ExtractFile gives null and size 0.
  open.archive.Close();
  EXPECT_FALSE(state.openEntry);
  EXPECT_EQ(open.archive.ExtractFile(ToWide("good").c_str(), &size), nullptr) << "no view any more";
  EXPECT_EQ(size, 0u);
}

}  // namespace
