// Archives whose fields lie, one field per case: each lying entry gives the null result,
// the archive stays usable (its honest entry still extracts, and asking again gives the
// same null), and nothing is read outside the file (the native build checks that with
// AddressSanitizer; the fuzz target of the archive goes further).
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <functional>
#include <string>
#include <vector>

#include "support/archive_handle.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;


const Bytes& HonestData() {
  static const Bytes data = MakeText(3000, 7);
  return data;
}
const Bytes& VictimData() {
  static const Bytes data = MakeText(40000, 9);  // over two input buffers when stored
  return data;
}

// The archive: an honest entry, then the victim, whose fields the cases falsify. The
// honest entry comes first in the directory so that a lie which ends the walk early
// cannot take it along.
struct Layout {
  Bytes bytes;
  std::size_t central = 0;  // the victim's central header
  std::size_t local = 0;    // the victim's local header
  std::size_t end = 0;      // the end record
};

Layout MakeArchive(std::uint16_t victimMethod) {
  ZipLayout layout;
  Layout made;
  made.bytes = ZipBuilder()
                   .Add("honest.txt", HonestData(), 8)
                   .Add("victim.txt", VictimData(), victimMethod)
                   .Build(&layout);
  made.central = layout.centralHeaderOffsets[1];
  made.local = layout.localHeaderOffsets[1];
  made.end = layout.endRecordOffset;
  return made;
}

struct Lie {
  const char* what;
  std::uint16_t method;  // of the victim
  std::function<void(Layout*)> apply;
};

// Sets a field in both headers, so that the local header still matches the central one
// and the lie itself is what the reader must survive.
void Both16(Layout* a, std::size_t central, std::size_t local, std::uint16_t value) {
  Patch16(&a->bytes, a->central + central, value);
  Patch16(&a->bytes, a->local + local, value);
}
void Both32(Layout* a, std::size_t central, std::size_t local, std::uint32_t value) {
  Patch32(&a->bytes, a->central + central, value);
  Patch32(&a->bytes, a->local + local, value);
}
std::uint32_t Central32(const Layout& a, std::size_t field) { return Get32(a.bytes, a.central + field); }

const std::vector<Lie>& Lies() {
  static const std::vector<Lie> lies = {
      // Offsets.
      {"local header offset past the end of the file", 0,
       [](Layout* a) { Patch32(&a->bytes, a->central + kCentralLocalOffset, 0xFFFFFFF0u); }},
      {"local header offset 10 bytes before the end of the file", 8,
       [](Layout* a) { Patch32(&a->bytes, a->central + kCentralLocalOffset, a->bytes.size() - 10); }},
      {"local header offset into the central directory", 8,
       [](Layout* a) { Patch32(&a->bytes, a->central + kCentralLocalOffset, a->central); }},
      {"local header offset at the honest entry", 0,
       [](Layout* a) { Patch32(&a->bytes, a->central + kCentralLocalOffset, 0); }},
      // Sizes.
      {"compressed size past the end of the file, stored", 0,
       [](Layout* a) { Both32(a, kCentralCompressed, kLocalCompressed, a->bytes.size()); }},
      {"compressed size past the end of the file, deflated", 8,
       [](Layout* a) { Both32(a, kCentralCompressed, kLocalCompressed, 0xFFFFFF00u); }},
      {"compressed size 1, stored", 0, [](Layout* a) { Both32(a, kCentralCompressed, kLocalCompressed, 1); }},
      {"compressed size half the stream, deflated", 8,
       [](Layout* a) { Both32(a, kCentralCompressed, kLocalCompressed, Central32(*a, kCentralCompressed) / 2); }},
      {"compressed size 0, deflated", 8, [](Layout* a) { Both32(a, kCentralCompressed, kLocalCompressed, 0); }},
      {"uncompressed size one more than the data, stored", 0,
       [](Layout* a) { Both32(a, kCentralUncompressed, kLocalUncompressed, VictimData().size() + 1); }},
      {"uncompressed size one more than the data, deflated", 8,
       [](Layout* a) { Both32(a, kCentralUncompressed, kLocalUncompressed, VictimData().size() + 1); }},
      {"uncompressed size one less than the data, deflated", 8,
       [](Layout* a) { Both32(a, kCentralUncompressed, kLocalUncompressed, VictimData().size() - 1); }},
      {"uncompressed size 2 GiB - 1, deflated", 8,
       [](Layout* a) { Both32(a, kCentralUncompressed, kLocalUncompressed, 0x7FFFFFFFu); }},
      {"uncompressed size 4 GiB - 1, stored", 0,
       [](Layout* a) { Both32(a, kCentralUncompressed, kLocalUncompressed, 0xFFFFFFFFu); }},
      {"both sizes 4 GiB - 1, stored", 0,
       [](Layout* a) {
         Both32(a, kCentralUncompressed, kLocalUncompressed, 0xFFFFFFFFu);
         Both32(a, kCentralCompressed, kLocalCompressed, 0xFFFFFFFFu);
       }},
      {"central sizes lie behind a data descriptor flag", 8,
       [](Layout* a) {
         Patch16(&a->bytes, a->local + kLocalFlags, 0x0008);
         Patch32(&a->bytes, a->central + kCentralCompressed, 0x7FFFFFF0u);
         Patch32(&a->bytes, a->central + kCentralUncompressed, 0x7FFFFFF0u);
       }},
      {"CRC-32", 8, [](Layout* a) { Both32(a, kCentralCrc, kLocalCrc, Central32(*a, kCentralCrc) ^ 1); }},
      // Methods and flags.
      {"method 12", 8, [](Layout* a) { Both16(a, kCentralMethod, kLocalMethod, 12); }},
      {"local method differs from the central one", 8, [](Layout* a) { Patch16(&a->bytes, a->local + kLocalMethod, 0); }},
      {"deflated data declared stored", 8, [](Layout* a) { Both16(a, kCentralMethod, kLocalMethod, 0); }},
      {"stored data declared deflated", 0, [](Layout* a) { Both16(a, kCentralMethod, kLocalMethod, 8); }},
      {"encryption flag", 0, [](Layout* a) { Both16(a, kCentralFlags, kLocalFlags, 0x0001); }},
      // Name lengths.
      {"central name length 0xFFFF", 0, [](Layout* a) { Patch16(&a->bytes, a->central + kCentralNameLength, 0xFFFF); }},
      {"central name length 260", 0, [](Layout* a) { Patch16(&a->bytes, a->central + kCentralNameLength, 260); }},
      {"central name length 0", 0, [](Layout* a) { Patch16(&a->bytes, a->central + kCentralNameLength, 0); }},
      {"local name length differs", 0, [](Layout* a) { Patch16(&a->bytes, a->local + kLocalNameLength, 11); }},
      // Extra-field lengths.
      {"central extra length 0xFFFF", 0, [](Layout* a) { Patch16(&a->bytes, a->central + kCentralExtraLength, 0xFFFF); }},
      {"local extra length 0xFFFF", 8, [](Layout* a) { Patch16(&a->bytes, a->local + kLocalExtraLength, 0xFFFF); }},
      {"local extra length into the data", 0, [](Layout* a) { Patch16(&a->bytes, a->local + kLocalExtraLength, 100); }},
      // Comment lengths.
      {"central comment length 0xFFFF", 0,
       [](Layout* a) { Patch16(&a->bytes, a->central + kCentralCommentLength, 0xFFFF); }},
      // Counts.
      {"entry counts 1 for 2 entries", 0,
       [](Layout* a) {
         Patch16(&a->bytes, a->end + kEndTotalEntries, 1);
         Patch16(&a->bytes, a->end + kEndEntriesOnDisk, 1);
       }},
      // The data itself.
      {"deflate stream of noise", 8,
       [](Layout* a) {
         const Bytes noise = MakeNoise(200, 3);
         const std::size_t data = a->local + 30 + Get16(a->bytes, a->local + kLocalNameLength);
         std::copy(noise.begin(), noise.end(), a->bytes.begin() + static_cast<std::ptrdiff_t>(data));
       }},
  };
  return lies;
}

// Without a lie both entries extract, so that the cases below fail for their lie alone.
TEST(LyingArchive, TheHonestArchiveExtracts) {
  for (std::uint16_t method : {0, 8}) {
    TempFile file(MakeArchive(method).bytes);
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << "method " << method;
    std::optional<Bytes> victim = handle.Extract("victim.txt");
    EXPECT_TRUE(victim && *victim == VictimData()) << "method " << method;
  }
}

TEST(LyingArchive, EachLyingFieldGivesNullAndTheArchiveStaysUsable) {
  for (const Lie& lie : Lies()) {
    Layout archive = MakeArchive(lie.method);
    lie.apply(&archive);
    TempFile file(archive.bytes);
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << lie.what;
    for (int attempt = 1; attempt <= 2; ++attempt) {
      DWORD size = 12345;
      BYTE* bytes = UnzipFile(handle.Get(), ToWide("victim.txt").c_str(), &size);
      EXPECT_EQ(bytes, nullptr) << lie.what << ", attempt " << attempt;
      CloseFile(bytes);
      std::optional<Bytes> honest = handle.Extract("honest.txt");
      EXPECT_TRUE(honest && *honest == HonestData()) << lie.what << ", attempt " << attempt << ": honest entry";
    }
  }
}

// Lies in the end record that the archive cannot be opened with: nothing is returned
// and nothing stays open (the leak test repeats such failures thousands of times).
TEST(LyingArchive, EndRecordLiesRefuseTheArchive) {
  struct Case {
    const char* what;
    std::function<void(Layout*)> apply;
  };
  const Case kCases[] = {
      {"directory offset past the end record",
       [](Layout* a) { Patch32(&a->bytes, a->end + kEndDirectoryOffset, a->end + 1); }},
      {"directory offset 4 GiB - 1", [](Layout* a) { Patch32(&a->bytes, a->end + kEndDirectoryOffset, 0xFFFFFFFFu); }},
      {"directory size 4 GiB - 1", [](Layout* a) { Patch32(&a->bytes, a->end + kEndDirectorySize, 0xFFFFFFFFu); }},
      {"directory size one more than there is",
       [](Layout* a) {
         const std::uint32_t offset = Get32(a->bytes, a->end + kEndDirectoryOffset);
         Patch32(&a->bytes, a->end + kEndDirectorySize, static_cast<std::uint32_t>(a->end) - offset + 1);
       }},
      {"entry counts differ", [](Layout* a) { Patch16(&a->bytes, a->end + kEndEntriesOnDisk, 3); }},
  };
  for (const Case& c : kCases) {
    Layout archive = MakeArchive(8);
    c.apply(&archive);
    TempFile file(archive.bytes);
    EXPECT_FALSE(ArchiveHandle(file.WidePath()).IsOpen()) << c.what;
  }
}

// Lies that cost the reader nothing it needs: the archive opens and both entries extract.
TEST(LyingArchive, HarmlessLiesStillExtract) {
  struct Case {
    const char* what;
    std::function<void(Layout*)> apply;
  };
  const Case kCases[] = {
      {"entry counts 0xFFFF for 2 entries",
       [](Layout* a) {
         Patch16(&a->bytes, a->end + kEndTotalEntries, 0xFFFF);
         Patch16(&a->bytes, a->end + kEndEntriesOnDisk, 0xFFFF);
       }},
      {"archive comment length 0xFFFF with no comment",
       [](Layout* a) { Patch16(&a->bytes, a->end + kEndCommentLength, 0xFFFF); }},
  };
  for (const Case& c : kCases) {
    Layout archive = MakeArchive(8);
    c.apply(&archive);
    TempFile file(archive.bytes);
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << c.what;
    std::optional<Bytes> honest = handle.Extract("honest.txt");
    std::optional<Bytes> victim = handle.Extract("victim.txt");
    EXPECT_TRUE(honest && *honest == HonestData()) << c.what << ": honest entry";
    EXPECT_TRUE(victim && *victim == VictimData()) << c.what << ": second entry";
  }
}

}  // namespace
