// Archives whose headers lie: one field of a good archive changed per row. Each must
// give the null result (or not open), never read outside the file (the native build
// checks that with AddressSanitizer; the fuzz target of the archive goes further), and
// leave the archive usable for its other entry, asking again giving the same result.
// One table holds every lie with what it must give: most give null for the victim,
// some are harmless (both entries extract), some refuse the archive. Rows may start from
// the same archive with bytes in front, with ZIP64 end records, or with the victim's
// sizes and offset in ZIP64 extra fields.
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
  static const Bytes data = MakeText(40000, 9);  // ten pages of the view when stored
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
  std::size_t zip64Record() const { return layout.zip64EndRecordOffset; }
  std::size_t zip64Locator() const { return layout.zip64LocatorOffset; }
  // The victim's ZIP64 extra fields: where the field begins, and its n-th value.
  std::size_t centralZip64() const { return layout.centralZip64Offsets[1]; }
  std::size_t localZip64() const { return layout.localZip64Offsets[1]; }
  std::size_t centralZip64Value(int n) const { return centralZip64() + 4 + 8 * static_cast<std::size_t>(n); }
  std::size_t localZip64Value(int n) const { return localZip64() + 4 + 8 * static_cast<std::size_t>(n); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
  void Set16(std::size_t at, std::uint32_t value) { Patch16(&bytes, at, static_cast<std::uint16_t>(value)); }
  void Set32(std::size_t at, std::uint32_t value) { Patch32(&bytes, at, value); }
  void Set64(std::size_t at, std::uint64_t value) { Patch64(&bytes, at, value); }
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

// The archive a row starts from.
enum class Start {
  kPlain,
  kPrefixed,          // 100 bytes in front of the archive, offsets not counting them
  kZip64End,          // a ZIP64 end record and locator, the end record's counts saturated
  kZip64Fields,       // the victim's central sizes and offset, and its local sizes, in ZIP64 extra fields
  kPrefixedZip64End,  // both: 100 bytes in front, offsets not counting them, and ZIP64 end records
};

Crafted MakeArchive(std::uint16_t victimMethod, Start start) {
  Crafted crafted;
  ZipEntrySpec victim = Entry(kVictimName, VictimData(), victimMethod);
  if (start == Start::kZip64Fields) {
    victim.centralZip64 = kZip64Uncompressed | kZip64Compressed | kZip64LocalOffset;
    victim.localZip64 = kZip64Uncompressed | kZip64Compressed;
  }
  ZipBuilder builder;
  builder.Add(kGoodName, GoodData(), 8).Add(victim).SetComment("comment");
  if (start == Start::kPrefixed || start == Start::kPrefixedZip64End) builder.SetPrefix(Bytes(100, 'p'), false);
  if (start == Start::kZip64End || start == Start::kPrefixedZip64End) builder.SetZip64End({});
  crafted.bytes = builder.Build(&crafted.layout);
  return crafted;
}

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

// The victim's methods a row is tried with.
enum Victims { kStored = 1, kDeflated = 2, kBoth = kStored | kDeflated };

struct Row {
  const char* what;
  Victims victims;
  std::function<void(Crafted*)> lie;
  bool opens = true;
  bool victimExtracts = false;
  bool goodExtracts = true;
  Start start = Start::kPlain;
  // What the victim's failed extraction must leave in *size, where a row says so.
  std::optional<DWORD> victimSize = std::nullopt;
  // The victim extracts as no bytes at all, rather than as its data.
  bool victimEmpty = false;
};

// The victim declared empty (sizes and CRC-32 0 in both headers), its data replaced by
// payload; its stream is read all the same.
void DeclareEmpty(Crafted* c, const Bytes& payload) {
  c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0);
  c->SetBoth(kLocalCrc, kCentralCrc, 0);
  c->SetBoth(kLocalCompressed, kCentralCompressed, static_cast<std::uint32_t>(payload.size()));
  const std::size_t data = c->local() + kLocalHeaderSize + kVictimName.size();
  std::copy(payload.begin(), payload.end(), c->bytes.begin() + static_cast<std::ptrdiff_t>(data));
}

const Row kRows[] = {
    // The local header offset of the victim.
    {"local header offset past the end", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() + 100); }},
    {"local header offset 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }},
    {"local header offset 0xFFFFFFFF with a prefix", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }, true, false, true, Start::kPrefixed},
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
     true, false, true, Start::kPlain, 0},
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
    // The ZIP64 end locator.
    {"ZIP64 locator offset past the end", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->size()); }, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator offset 4 GiB past the record", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->zip64Record() + k4GiB); }, false,
     false, false, Start::kZip64End},
    {"ZIP64 locator pointing at itself", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->zip64Locator()); }, false, false,
     false, Start::kZip64End},
    {"ZIP64 locator pointing at the end record", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->end()); }, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator pointing at the directory", kDeflated,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->layout.centralDirectoryOffset); },
     false, false, false, Start::kZip64End},
    {"ZIP64 locator pointing 0xFFFFFFFF", kDeflated,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, 0xFFFFFFFFu); }, false, false, false,
     Start::kZip64End},
    {"ZIP64 record on disk 1 by the locator", kBoth,
     [](Crafted* c) { c->Set32(c->zip64Locator() + kZip64LocatorRecordDisk, 1); }, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator counting 2 disks", kBoth,
     [](Crafted* c) { c->Set32(c->zip64Locator() + kZip64LocatorTotalDisks, 2); }, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator counting 0 disks (as some writers do)", kBoth,
     [](Crafted* c) { c->Set32(c->zip64Locator() + kZip64LocatorTotalDisks, 0); }, true, true, true,
     Start::kZip64End},
    // The ZIP64 end record.
    {"ZIP64 record signature", kBoth, [](Crafted* c) { c->Set32(c->zip64Record(), kEndRecordSignature); }, false,
     false, false, Start::kZip64End},
    {"ZIP64 record size field 2^64 - 1 (found where the locator says)", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64RecordSize, ~std::uint64_t{0}); }, true, true, true,
     Start::kZip64End},
    // Behind a prefix the locator's offset is no file position: only a record just
    // before the locator, of the size a record without extensible data has, is found.
    {"ZIP64 record size field 45 behind a prefix", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64RecordSize, 45); }, false, false, false,
     Start::kPrefixedZip64End},
    {"ZIP64 record of this disk 1", kBoth, [](Crafted* c) { c->Set32(c->zip64Record() + kZip64DiskNumber, 1); }, false,
     false, false, Start::kZip64End},
    {"ZIP64 directory on disk 1", kBoth, [](Crafted* c) { c->Set32(c->zip64Record() + kZip64DirectoryDisk, 1); },
     false, false, false, Start::kZip64End},
    {"ZIP64 entries on this disk differ from the total", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 1); }, false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 3 for 2 headers (more than the directory holds)", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 3);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 3);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 2^32 + 2", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, k4GiB + 2);
       c->Set64(c->zip64Record() + kZip64TotalEntries, k4GiB + 2);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 0xFFFFFFFF", kDeflated,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 0xFFFFFFFFu);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 0xFFFFFFFFu);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 1 for 2 headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 1);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 1);
     },
     true, false, true, Start::kZip64End},
    {"ZIP64 entry counts 0", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 0);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 0);
     },
     true, false, false, Start::kZip64End},
    {"ZIP64 directory size 4 GiB more", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectorySize, Get64(c->bytes, c->zip64Record() + kZip64DirectorySize) + k4GiB);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 directory offset 4 GiB more", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectoryOffset,
                Get64(c->bytes, c->zip64Record() + kZip64DirectoryOffset) + k4GiB);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 directory offset and locator offset both 4 GiB more (they still agree)", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectoryOffset,
                Get64(c->bytes, c->zip64Record() + kZip64DirectoryOffset) + k4GiB);
       c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->zip64Record() + k4GiB);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 directory past the record", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64DirectoryOffset, c->zip64Record() + 1); }, false, false,
     false, Start::kZip64End},
    {"ZIP64 directory offset one too low", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64DirectoryOffset, c->layout.centralDirectoryOffset - 1); },
     false, false, false, Start::kZip64End},
    {"ZIP64 directory size one too small", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectorySize, c->zip64Record() - c->layout.centralDirectoryOffset - 1);
     },
     false, false, false, Start::kZip64End},
    {"ZIP64 directory size 0xFFFFFFFF", kDeflated,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64DirectorySize, 0xFFFFFFFFu); }, false, false, false,
     Start::kZip64End},
    // The end record beside a ZIP64 end record: the ZIP64 record's values count.
    {"end record counts 1 beside a ZIP64 record of 2", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 1);
       c->Set16(c->end() + kEndTotalEntries, 1);
     },
     true, true, true, Start::kZip64End},
    {"end record directory offset 0xFFFFFFFF beside a ZIP64 record", kBoth,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, 0xFFFFFFFF); }, true, true, true, Start::kZip64End},
    {"end record directory size 0 beside a ZIP64 record", kBoth,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, 0); }, true, true, true, Start::kZip64End},
    {"end record of disk 1 beside a ZIP64 record", kBoth, [](Crafted* c) { c->Set16(c->end() + 4, 1); }, false, false,
     false, Start::kZip64End},
    // The victim's ZIP64 extra fields.
    {"ZIP64 central uncompressed size 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(0), VictimSize() + k4GiB); }, true, false, true,
     Start::kZip64Fields},
    {"ZIP64 central compressed size 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(1), Get64(c->bytes, c->centralZip64Value(1)) + k4GiB); }, true,
     false, true, Start::kZip64Fields},
    {"ZIP64 central local header offset 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), c->local() + k4GiB); }, true, false, true,
     Start::kZip64Fields},
    {"ZIP64 central local header offset past the end", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), c->size()); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 central local header offset 0xFFFFFFFF", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), 0xFFFFFFFFu); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 central local header offset at the good entry's header", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), c->goodLocal()); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 central field too short for its three values", kBoth,
     [](Crafted* c) { c->Set16(c->centralZip64() + 2, 16); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 central field length past the extra field", kBoth,
     [](Crafted* c) { c->Set16(c->centralZip64() + 2, 0xFFFF); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 central field under another id", kBoth, [](Crafted* c) { c->Set16(c->centralZip64(), 0x0002); }, true,
     false, true, Start::kZip64Fields},
    {"ZIP64 central sizes swapped", kDeflated,
     [](Crafted* c) {
       const std::uint64_t uncompressed = Get64(c->bytes, c->centralZip64Value(0));
       c->Set64(c->centralZip64Value(0), Get64(c->bytes, c->centralZip64Value(1)));
       c->Set64(c->centralZip64Value(1), uncompressed);
     },
     true, false, true, Start::kZip64Fields},
    {"ZIP64 local uncompressed size one more than the central one", kBoth,
     [](Crafted* c) { c->Set64(c->localZip64Value(0), VictimSize() + 1); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 local compressed size 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->localZip64Value(1), Get64(c->bytes, c->localZip64Value(1)) + k4GiB); }, true,
     false, true, Start::kZip64Fields},
    {"ZIP64 local field under another id", kBoth, [](Crafted* c) { c->Set16(c->localZip64(), 0x0002); }, true, false,
     true, Start::kZip64Fields},
    {"ZIP64 local field length past the local extra field", kBoth,
     [](Crafted* c) { c->Set16(c->localZip64() + 2, 0xFFF0); }, true, false, true, Start::kZip64Fields},
    {"ZIP64 uncompressed size 0x80000000 in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(0), 0x80000000u);
       c->Set64(c->localZip64Value(0), 0x80000000u);
     },
     true, false, true, Start::kZip64Fields},
    {"ZIP64 uncompressed size 0xFFFFFFFF in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(0), 0xFFFFFFFFu);
       c->Set64(c->localZip64Value(0), 0xFFFFFFFFu);
     },
     true, false, true, Start::kZip64Fields},
    {"ZIP64 compressed size past the end in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(1), c->size());
       c->Set64(c->localZip64Value(1), c->size());
     },
     true, false, true, Start::kZip64Fields},
    {"ZIP64 sizes one more than the stream in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(0), VictimSize() + 1);
       c->Set64(c->localZip64Value(0), VictimSize() + 1);
     },
     true, false, true, Start::kZip64Fields},
    // An entry declared empty whose data is not.
    {"declared empty, a deflate stream of a reserved block type", kDeflated,
     [](Crafted* c) { DeclareEmpty(c, Bytes{0x07, 0xFF, 0xFF}); }, true, false, true, Start::kPlain, 0},
    {"declared empty, a deflate stream of the byte A", kDeflated,
     [](Crafted* c) { DeclareEmpty(c, Bytes{0x73, 0x04, 0x00}); }, true, false, true, Start::kPlain, 0},
    {"declared empty, its deflate stream of 40,000 bytes", kDeflated,
     [](Crafted* c) {
       c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0);
       c->SetBoth(kLocalCrc, kCentralCrc, 0);
     },
     true, false, true, Start::kPlain, 0},
    {"declared empty, a deflate stream of nothing", kDeflated, [](Crafted* c) { DeclareEmpty(c, Bytes{0x03, 0x00}); },
     true, true, true, Start::kPlain, 0, true},
    {"declared empty, no data at all", kBoth, [](Crafted* c) { DeclareEmpty(c, Bytes{}); }, true, true, true,
     Start::kPlain, 0, true},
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
  for (Start start :
       {Start::kPlain, Start::kPrefixed, Start::kZip64End, Start::kZip64Fields, Start::kPrefixedZip64End}) {
    for (std::uint16_t method : {0, 8}) {
      const std::string what =
          "start " + std::to_string(static_cast<int>(start)) + ", method " + std::to_string(method);
      TempFile file(MakeArchive(method, start).bytes);
      ArchiveHandle handle(file.WidePath());
      ASSERT_TRUE(handle.IsOpen()) << what;
      std::optional<Bytes> victim = handle.Extract(kVictimName);
      EXPECT_TRUE(victim && *victim == VictimData()) << what;
      std::optional<Bytes> good = handle.Extract(kGoodName);
      EXPECT_TRUE(good && *good == GoodData()) << what;
    }
  }
}

TEST(BadArchives, EveryLyingFieldGivesNullAndLeavesTheArchiveUsable) {
  for (std::uint16_t method : {0, 8}) {
    for (const Row& row : kRows) {
      if ((row.victims & (method == 8 ? kDeflated : kStored)) == 0) continue;
      const std::string what = std::string(row.what) + (method == 8 ? ", deflated" : ", stored");
      Crafted crafted = MakeArchive(method, row.start);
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
          EXPECT_TRUE(Bytes(victim, victim + size) == (row.victimEmpty ? Bytes() : VictimData())) << what;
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
