// Archives whose headers lie: one field of a good archive changed per row. Each must
// give the null result (or not open), never read outside the file (the native build
// checks that with AddressSanitizer; the fuzz target of the archive goes further), and
// leave the archive usable for its other entry, asking again giving the same result.
// One table holds every lie with what it must give: most give null for the victim,
// some are harmless (both entries extract), some refuse the archive.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "support/archive_handle.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

const std::string kGoodName = "good.txt", kVictimName = "victim.txt";
Bytes GoodData() { return MakeText(2500, 1); }
const Bytes& VictimData() {
  static const Bytes data = MakeText(40000, 9);  // over two 16 KiB input chunks when stored
  return data;
}
std::uint32_t VictimSize() { return static_cast<std::uint32_t>(VictimData().size()); }

// The good entry first, the victim last, so that the victim's data, then the directory
// and the end record, run up to the end of the file; the good entry comes first in the
// directory too, so that a lie which ends the walk early cannot take it along.
struct Crafted {
  Bytes bytes;
  ZipLayout layout;
  std::size_t goodLocal() const { return layout.localHeaderOffsets[0]; }
  std::size_t local() const { return layout.localHeaderOffsets[1]; }
  std::size_t central() const { return layout.centralHeaderOffsets[1]; }
  std::size_t end() const { return layout.endRecordOffset; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
  void Set16(std::size_t at, std::uint32_t value) { Patch16(&bytes, at, static_cast<std::uint16_t>(value)); }
  void Set32(std::size_t at, std::uint32_t value) { Patch32(&bytes, at, value); }
  // A field changed in both headers, so that they still agree and the lie itself is
  // what the reader must survive.
  void SetBoth(std::size_t localField, std::size_t centralField, std::uint32_t value) {
    Set32(local() + localField, value);
    Set32(central() + centralField, value);
  }
  void SetBoth16(std::size_t localField, std::size_t centralField, std::uint32_t value) {
    Set16(local() + localField, value);
    Set16(central() + centralField, value);
  }
};

Crafted MakeArchive(std::uint16_t victimMethod, const Bytes& prefix = {}) {
  Crafted crafted;
  ZipBuilder builder;
  builder.Add(kGoodName, GoodData(), 8).Add(kVictimName, VictimData(), victimMethod).SetComment("comment");
  if (!prefix.empty()) builder.SetPrefix(prefix, false);
  crafted.bytes = builder.Build(&crafted.layout);
  return crafted;
}

// The victim's methods a row is tried with.
enum Victims { kStored = 1, kDeflated = 2, kBoth = kStored | kDeflated };

struct Row {
  const char* what;
  Victims victims;
  std::function<void(Crafted*)> lie;
  bool opens = true;
  bool victimExtracts = false;
  bool goodExtracts = true;
  bool prefixed = false;  // 100 bytes in front of the archive, offsets not counting them
  // What the victim's failed extraction must leave in *size, where a row says so.
  std::optional<DWORD> victimSize = std::nullopt;
};

const Row kRows[] = {
    // The local header offset of the victim.
    {"local header offset past the end", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() + 100); }},
    {"local header offset 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }},
    {"local header offset 0xFFFFFFFF with a prefix", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }, true, false, true, true},
    {"local header offset at the file size", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size()); }},
    {"local header cut by the end of the file", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() - 10); }},
    {"local header offset at the end record", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->end()); }},
    {"local header offset at the central header", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->central()); }},
    {"local header offset at the good entry's header (other sizes)", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->goodLocal()); }},
    {"local header offset 0xFFFFFFF0", kStored,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFF0u); }},
    // Compressed sizes, in both headers.
    {"compressed size past the end", kBoth, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, c->size()); },
     true, false, true, false, 0},
    {"compressed size 0xFFFFFFFF", kBoth, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFFFF); }},
    {"compressed size one past the end of the file", kBoth,
     [](Crafted* c) {
       const std::uint32_t data = static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size());
       c->SetBoth(kLocalCompressed, kCentralCompressed, c->size() - data + 1);
     }},
    {"compressed size reaching exactly the end of the file (more than the stream)", kBoth,
     [](Crafted* c) {
       const std::uint32_t data = static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size());
       c->SetBoth(kLocalCompressed, kCentralCompressed, c->size() - data);
     },
     true, true},
    {"compressed size cut to half the stream", kBoth,
     [](Crafted* c) {
       c->SetBoth(kLocalCompressed, kCentralCompressed, Get32(c->bytes, c->central() + kCentralCompressed) / 2);
     }},
    {"compressed size 0xFFFFFF00", kDeflated,
     [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFF00u); }},
    {"compressed size 1", kStored, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 1); }},
    {"compressed size 0", kDeflated, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0); }},
    // Local name and extra field lengths.
    {"local name length past the end", kBoth, [](Crafted* c) { c->Set16(c->local() + kLocalNameLength, 0xFFFF); }},
    {"local extra length past the end", kBoth, [](Crafted* c) { c->Set16(c->local() + kLocalExtraLength, 0xFFFF); }},
    {"local extra length reaching exactly the end of the file", kBoth,
     [](Crafted* c) {
       c->Set16(c->local() + kLocalExtraLength, c->size() - static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size()));
     }},
    {"local extra length one past the end of the file", kBoth,
     [](Crafted* c) {
       c->Set16(c->local() + kLocalExtraLength,
                c->size() - static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size()) + 1);
     }},
    {"local name length differs from the central one", kStored,
     [](Crafted* c) { c->Set16(c->local() + kLocalNameLength, 11); }},
    {"local extra length into the data", kStored, [](Crafted* c) { c->Set16(c->local() + kLocalExtraLength, 100); }},
    // Uncompressed sizes and CRC-32, in both headers or the central one alone.
    {"uncompressed size 0xFFFFFFFF", kBoth, [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0xFFFFFFFF); }},
    {"uncompressed size 0x80000000", kBoth, [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0x80000000); }},
    {"uncompressed size 0x7FFFFFFF", kBoth, [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0x7FFFFFFF); }},
    {"uncompressed size one more than the stream holds", kBoth,
     [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, VictimSize() + 1); }},
    {"uncompressed size one less than the stream holds", kBoth,
     [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, VictimSize() - 1); }},
    {"central uncompressed size alone", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralUncompressed, 100); }},
    {"central compressed size alone", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralCompressed, 0xFFFFFFF0); }},
    {"central CRC-32 alone", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralCrc, 0); }},
    {"CRC-32 in both headers", kBoth, [](Crafted* c) { c->SetBoth(kLocalCrc, kCentralCrc, 0xFFFFFFFF); }},
    {"both sizes 0xFFFFFFFF", kStored,
     [](Crafted* c) {
       c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0xFFFFFFFFu);
       c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFFFFu);
     }},
    {"central sizes lie behind a data descriptor flag", kDeflated,
     [](Crafted* c) {
       c->Set16(c->local() + kLocalFlags, 0x0008);
       c->Set32(c->central() + kCentralCompressed, 0x7FFFFFF0u);
       c->Set32(c->central() + kCentralUncompressed, 0x7FFFFFF0u);
     }},
    {"CRC-32 one bit off in both headers", kDeflated,
     [](Crafted* c) { c->SetBoth(kLocalCrc, kCentralCrc, Get32(c->bytes, c->central() + kCentralCrc) ^ 1); }},
    // Methods and flags, in both headers or the local one alone.
    {"method 12", kDeflated, [](Crafted* c) { c->SetBoth16(kLocalMethod, kCentralMethod, 12); }},
    {"local method differs from the central one", kDeflated,
     [](Crafted* c) { c->Set16(c->local() + kLocalMethod, 0); }},
    {"deflated data declared stored", kDeflated, [](Crafted* c) { c->SetBoth16(kLocalMethod, kCentralMethod, 0); }},
    {"stored data declared deflated", kStored, [](Crafted* c) { c->SetBoth16(kLocalMethod, kCentralMethod, 8); }},
    {"encryption flag", kStored, [](Crafted* c) { c->SetBoth16(kLocalFlags, kCentralFlags, 0x0001); }},
    // Entry counts of the end record.
    {"entry counts 0xFFFF", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 0xFFFF);
       c->Set16(c->end() + kEndTotalEntries, 0xFFFF);
     },
     true, true},
    {"entry counts 3 for 2 headers", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 3);
       c->Set16(c->end() + kEndTotalEntries, 3);
     },
     true, true},
    {"entry counts 1 for 2 headers", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 1);
       c->Set16(c->end() + kEndTotalEntries, 1);
     }},
    {"entry counts 0", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 0);
       c->Set16(c->end() + kEndTotalEntries, 0);
     },
     true, false, false},
    {"entries on this disk differ from the total", kBoth, [](Crafted* c) { c->Set16(c->end() + kEndEntriesOnDisk, 1); }, false},
    {"entries on this disk 3 where the total is 2", kDeflated,
     [](Crafted* c) { c->Set16(c->end() + kEndEntriesOnDisk, 3); }, false},
    // Central name, extra field and comment lengths of the victim.
    {"central name length past the end", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 0xFFFF); }},
    {"central extra length past the end", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralExtraLength, 0xFFFF); }},
    {"central comment length past the end", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralCommentLength, 0xFFFF); }},
    {"central name length one longer", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 11); }},
    {"central name length 0", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 0); }},
    {"central name length 260", kStored, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 260); }},
    // Directory offset and size of the end record.
    {"directory offset past the end", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->size()); }, false},
    {"directory offset 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, 0xFFFFFFFF); }, false},
    {"directory size past the end", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, c->size()); }, false},
    {"directory size 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, 0xFFFFFFFF); }, false},
    {"directory offset one too low (every local header one byte off)", kBoth,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->layout.centralDirectoryOffset - 1); }, true, false,
     false},
    {"directory size one too small (the walk starts inside a header)", kBoth,
     [](Crafted* c) {
       c->Set32(c->end() + kEndDirectorySize, c->end() - c->layout.centralDirectoryOffset - 1);
     },
     true, false, false},
    {"directory offset one past the end record", kDeflated,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->end() + 1); }, false},
    {"directory size one more than there is", kDeflated,
     [](Crafted* c) {
       c->Set32(c->end() + kEndDirectorySize, c->end() - c->layout.centralDirectoryOffset + 1);
     },
     false},
    // The archive comment length.
    {"comment length past the end", kBoth, [](Crafted* c) { c->Set16(c->end() + kEndCommentLength, 0xFFFF); }, true, true},
    {"comment length 0 with a comment", kBoth, [](Crafted* c) { c->Set16(c->end() + kEndCommentLength, 0); }, true, true},
    {"comment length 0xFFFF with no comment", kDeflated,
     [](Crafted* c) {
       c->bytes.resize(c->end() + kEndRecordSize);
       c->Set16(c->end() + kEndCommentLength, 0xFFFF);
     },
     true, true},
    // The data itself.
    {"deflate stream of noise", kDeflated,
     [](Crafted* c) {
       const Bytes noise = MakeNoise(200, 3);
       const std::size_t data = c->local() + kLocalHeaderSize + kVictimName.size();
       std::copy(noise.begin(), noise.end(), c->bytes.begin() + static_cast<std::ptrdiff_t>(data));
     }},
};

// Without a lie both entries extract, so that the rows fail for their lie alone.
TEST(BadArchives, TheHonestArchiveExtracts) {
  for (std::uint16_t method : {0, 8}) {
    TempFile file(MakeArchive(method).bytes);
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << "method " << method;
    std::optional<Bytes> victim = handle.Extract(kVictimName);
    EXPECT_TRUE(victim && *victim == VictimData()) << "method " << method;
    std::optional<Bytes> good = handle.Extract(kGoodName);
    EXPECT_TRUE(good && *good == GoodData()) << "method " << method;
  }
}

TEST(BadArchives, EveryLyingFieldGivesNullAndLeavesTheArchiveUsable) {
  for (std::uint16_t method : {0, 8}) {
    for (const Row& row : kRows) {
      if ((row.victims & (method == 8 ? kDeflated : kStored)) == 0) continue;
      const std::string what = std::string(row.what) + (method == 8 ? ", deflated" : ", stored");
      Crafted crafted = MakeArchive(method, row.prefixed ? Bytes(100, 'p') : Bytes{});
      row.lie(&crafted);
      TempFile file(crafted.bytes);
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
          EXPECT_TRUE(Bytes(victim, victim + size) == VictimData()) << what;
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
}

// A lying size on the first entry: its data would reach past the end of the file,
// but the entries after it keep the first read inside the file, so only the check of
// the declared data against the file's end refuses it (before anything is read).
TEST(BadArchives, AnEntryWhoseDataWouldPassTheEndIsRefusedWhereverItLies) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("first.txt", BytesOf("hello")).Add("second.bin", MakeNoise(20000, 4)).Build(&layout);
  Patch32(&bytes, layout.localHeaderOffsets[0] + kLocalCompressed, 0xFFFFFF00u);
  Patch32(&bytes, layout.centralHeaderOffsets[0] + kCentralCompressed, 0xFFFFFF00u);
  TempFile file(bytes);
  ArchiveHandle archive(file);
  ASSERT_TRUE(archive.IsOpen());
  DWORD size = 77;
  BYTE* first = UnzipFile(archive.Get(), ToWide("first.txt").c_str(), &size);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(size, 0u) << "a header failure leaves size 0";
  CloseFile(first);
  EXPECT_EQ(archive.Extract("second.bin"), MakeNoise(20000, 4));
}

}  // namespace
