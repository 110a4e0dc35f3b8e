// Archives whose headers lie: one field of a good archive changed per row. Each must
// give the null result (or not open), never read outside the file, and leave the
// archive usable for its other entry.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <functional>
#include <string>

#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;


const std::string kGoodName = "good.txt", kVictimName = "victim.txt";
Bytes GoodData() { return MakeText(2500, 1); }
Bytes VictimData() { return MakeText(6000, 2); }

// The good entry first, the victim last, so that the victim's data, then the directory
// and the end record, run up to the end of the file.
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
  // A CRC-32 or size changed in both headers, so that they still agree.
  void SetBoth(std::size_t localField, std::size_t centralField, std::uint32_t value) {
    Set32(local() + localField, value);
    Set32(central() + centralField, value);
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

struct Row {
  const char* what;
  std::function<void(Crafted*)> lie;
  bool opens = true;
  bool victimExtracts = false;
  bool goodExtracts = true;
  bool prefixed = false;  // 100 bytes in front of the archive, offsets not counting them
};

const Row kRows[] = {
    // The local header offset of the victim.
    {"local header offset past the end", [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() + 100); }},
    {"local header offset 0xFFFFFFFF", [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }},
    {"local header offset 0xFFFFFFFF with a prefix",
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }, true, false, true, true},
    {"local header offset at the file size", [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size()); }},
    {"local header cut by the end of the file",
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() - 10); }},
    {"local header offset at the end record", [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->end()); }},
    {"local header offset at the central header",
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->central()); }},
    {"local header offset at the good entry's header (other sizes)",
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->goodLocal()); }},
    // Compressed sizes, in both headers.
    {"compressed size past the end", [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, c->size()); }},
    {"compressed size 0xFFFFFFFF", [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFFFF); }},
    {"compressed size one past the end of the file",
     [](Crafted* c) {
       const std::uint32_t data = static_cast<std::uint32_t>(c->local() + 30 + kVictimName.size());
       c->SetBoth(kLocalCompressed, kCentralCompressed, c->size() - data + 1);
     }},
    {"compressed size reaching exactly the end of the file (more than the stream)",
     [](Crafted* c) {
       const std::uint32_t data = static_cast<std::uint32_t>(c->local() + 30 + kVictimName.size());
       c->SetBoth(kLocalCompressed, kCentralCompressed, c->size() - data);
     },
     true, true},
    {"compressed size cut to half the stream",
     [](Crafted* c) {
       c->SetBoth(kLocalCompressed, kCentralCompressed, Get32(c->bytes, c->central() + kCentralCompressed) / 2);
     }},
    // Local name and extra field lengths.
    {"local name length past the end", [](Crafted* c) { c->Set16(c->local() + kLocalNameLength, 0xFFFF); }},
    {"local extra length past the end", [](Crafted* c) { c->Set16(c->local() + kLocalExtraLength, 0xFFFF); }},
    {"local extra length reaching exactly the end of the file",
     [](Crafted* c) {
       c->Set16(c->local() + kLocalExtraLength, c->size() - static_cast<std::uint32_t>(c->local() + 30 + kVictimName.size()));
     }},
    {"local extra length one past the end of the file",
     [](Crafted* c) {
       c->Set16(c->local() + kLocalExtraLength,
                c->size() - static_cast<std::uint32_t>(c->local() + 30 + kVictimName.size()) + 1);
     }},
    // Uncompressed sizes and CRC-32, in both headers or the central one alone.
    {"uncompressed size 0xFFFFFFFF", [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0xFFFFFFFF); }},
    {"uncompressed size 0x80000000", [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0x80000000); }},
    {"uncompressed size 0x7FFFFFFF", [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0x7FFFFFFF); }},
    {"uncompressed size one more than the stream holds",
     [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 6001); }},
    {"uncompressed size one less than the stream holds",
     [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 5999); }},
    {"central uncompressed size alone", [](Crafted* c) { c->Set32(c->central() + kCentralUncompressed, 100); }},
    {"central compressed size alone", [](Crafted* c) { c->Set32(c->central() + kCentralCompressed, 0xFFFFFFF0); }},
    {"central CRC-32 alone", [](Crafted* c) { c->Set32(c->central() + kCentralCrc, 0); }},
    {"CRC-32 in both headers", [](Crafted* c) { c->SetBoth(kLocalCrc, kCentralCrc, 0xFFFFFFFF); }},
    // Entry counts of the end record.
    {"entry counts 0xFFFF",
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 0xFFFF);
       c->Set16(c->end() + kEndTotalEntries, 0xFFFF);
     },
     true, true},
    {"entry counts 3 for 2 headers",
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 3);
       c->Set16(c->end() + kEndTotalEntries, 3);
     },
     true, true},
    {"entry counts 1 for 2 headers",
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 1);
       c->Set16(c->end() + kEndTotalEntries, 1);
     }},
    {"entry counts 0",
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 0);
       c->Set16(c->end() + kEndTotalEntries, 0);
     },
     true, false, false},
    {"entries on this disk differ from the total", [](Crafted* c) { c->Set16(c->end() + kEndEntriesOnDisk, 1); }, false},
    // Central name, extra field and comment lengths of the victim.
    {"central name length past the end", [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 0xFFFF); }},
    {"central extra length past the end", [](Crafted* c) { c->Set16(c->central() + kCentralExtraLength, 0xFFFF); }},
    {"central comment length past the end", [](Crafted* c) { c->Set16(c->central() + kCentralCommentLength, 0xFFFF); }},
    {"central name length one longer", [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 11); }},
    {"central name length 0", [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 0); }},
    // Directory offset and size of the end record.
    {"directory offset past the end", [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->size()); }, false},
    {"directory offset 0xFFFFFFFF", [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, 0xFFFFFFFF); }, false},
    {"directory size past the end", [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, c->size()); }, false},
    {"directory size 0xFFFFFFFF", [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, 0xFFFFFFFF); }, false},
    {"directory offset one too low (every local header one byte off)",
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->layout.centralDirectoryOffset - 1); }, true, false,
     false},
    {"directory size one too small (the walk starts inside a header)",
     [](Crafted* c) {
       c->Set32(c->end() + kEndDirectorySize, c->end() - c->layout.centralDirectoryOffset - 1);
     },
     true, false, false},
    // The archive comment length.
    {"comment length past the end", [](Crafted* c) { c->Set16(c->end() + kEndCommentLength, 0xFFFF); }, true, true},
    {"comment length 0 with a comment", [](Crafted* c) { c->Set16(c->end() + kEndCommentLength, 0); }, true, true},
};

TEST(BadArchives, EveryLyingFieldGivesNullAndLeavesTheArchiveUsable) {
  for (std::uint16_t method : {0, 8}) {
    for (const Row& row : kRows) {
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

}  // namespace
