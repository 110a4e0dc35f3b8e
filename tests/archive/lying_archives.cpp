#include "archive/lying_archives.h"

#include <algorithm>

namespace zipgfx_test {

using zipgfx::ExtractCheck;
using zipgfx::IndexCheck;
using zipgfx::OpenCheck;

const std::string kGoodName = "good.txt", kVictimName = "victim.txt";
Bytes GoodData() { return MakeText(2500, 1); }
const Bytes& VictimData() {
  static const Bytes data = MakeText(40000, 9);  // ten pages of the view when stored
  return data;
}
std::uint32_t VictimSize() { return static_cast<std::uint32_t>(VictimData().size()); }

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

namespace {

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

// The victim declared empty (sizes and CRC-32 0 in both headers), its data replaced by
// payload; its stream is read all the same.
void DeclareEmpty(Crafted* c, const Bytes& payload) {
  c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0);
  c->SetBoth(kLocalCrc, kCentralCrc, 0);
  c->SetBoth(kLocalCompressed, kCentralCompressed, static_cast<std::uint32_t>(payload.size()));
  const std::size_t data = c->local() + kLocalHeaderSize + kVictimName.size();
  std::copy(payload.begin(), payload.end(), c->bytes.begin() + static_cast<std::ptrdiff_t>(data));
}

}  // namespace

const std::vector<LyingArchiveRow>& LyingArchiveRows() {
  static const std::vector<LyingArchiveRow> rows = {
    // The local header offset of the victim.
    {"local header offset past the end", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() + 100); }, ExtractCheck::kLocalHeaderOutsideFile},
    {"local header offset 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }, ExtractCheck::kCentralZip64Values},
    {"local header offset 0xFFFFFFFF with a prefix", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFFF); }, ExtractCheck::kCentralZip64Values, true, false, true, Start::kPrefixed},
    {"local header offset at the file size", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size()); }, ExtractCheck::kLocalHeaderOutsideFile},
    {"local header cut by the end of the file", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->size() - 10); }, ExtractCheck::kLocalHeaderOutsideFile},
    {"local header offset at the end record", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->end()); }, ExtractCheck::kLocalHeaderOutsideFile},
    {"local header offset at the central header", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->central()); }, ExtractCheck::kLocalSignature},
    {"local header offset at the good entry's header (other sizes)", kBoth,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, c->goodLocal()); }, {ExtractCheck::kMethodsDiffer, ExtractCheck::kLocalCrcDiffers}},
    {"local header offset 0xFFFFFFF0", kStored,
     [](Crafted* c) { c->Set32(c->central() + kCentralLocalOffset, 0xFFFFFFF0u); }, ExtractCheck::kLocalHeaderOutsideFile},
    // Compressed sizes, in both headers.
    {"compressed size past the end", kBoth, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, c->size()); }, ExtractCheck::kDataPastEnd,
     true, false, true, Start::kPlain, 0},
    {"compressed size 0xFFFFFFFF", kBoth, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFFFF); }, ExtractCheck::kCentralZip64Values},
    {"compressed size one past the end of the file", kBoth,
     [](Crafted* c) {
       const std::uint32_t data = static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size());
       c->SetBoth(kLocalCompressed, kCentralCompressed, c->size() - data + 1);
     }, ExtractCheck::kDataPastEnd},
    {"compressed size reaching exactly the end of the file (more than the stream)", kBoth,
     [](Crafted* c) {
       const std::uint32_t data = static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size());
       c->SetBoth(kLocalCompressed, kCentralCompressed, c->size() - data);
     }, Reasons(),
     true, true},
    {"compressed size cut to half the stream", kBoth,
     [](Crafted* c) {
       c->SetBoth(kLocalCompressed, kCentralCompressed, Get32(c->bytes, c->central() + kCentralCompressed) / 2);
     }, {ExtractCheck::kStoredDataShort, ExtractCheck::kStreamDamaged}},
    {"compressed size 0xFFFFFF00", kDeflated,
     [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFF00u); }, ExtractCheck::kDataPastEnd},
    {"compressed size 1", kStored, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 1); }, ExtractCheck::kStoredDataShort},
    {"compressed size 0", kDeflated, [](Crafted* c) { c->SetBoth(kLocalCompressed, kCentralCompressed, 0); }, ExtractCheck::kBeyondDeflateRatio},
    // Local name and extra field lengths.
    {"local name length past the end", kBoth, [](Crafted* c) { c->Set16(c->local() + kLocalNameLength, 0xFFFF); }, ExtractCheck::kLocalNameLengthDiffers},
    {"local extra length past the end", kBoth, [](Crafted* c) { c->Set16(c->local() + kLocalExtraLength, 0xFFFF); }, ExtractCheck::kLocalNamePastEnd},
    {"local extra length reaching exactly the end of the file", kBoth,
     [](Crafted* c) {
       c->Set16(c->local() + kLocalExtraLength, c->size() - static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size()));
     }, ExtractCheck::kDataPastEnd},
    {"local extra length one past the end of the file", kBoth,
     [](Crafted* c) {
       c->Set16(c->local() + kLocalExtraLength,
                c->size() - static_cast<std::uint32_t>(c->local() + kLocalHeaderSize + kVictimName.size()) + 1);
     }, ExtractCheck::kLocalNamePastEnd},
    {"local name length differs from the central one", kStored,
     [](Crafted* c) { c->Set16(c->local() + kLocalNameLength, 11); }, ExtractCheck::kLocalNameLengthDiffers},
    {"local extra length into the data", kStored, [](Crafted* c) { c->Set16(c->local() + kLocalExtraLength, 100); }, ExtractCheck::kCrcMismatch},
    // Uncompressed sizes and CRC-32, in both headers or the central one alone.
    {"uncompressed size 0xFFFFFFFF", kBoth, [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0xFFFFFFFF); }, ExtractCheck::kCentralZip64Values},
    {"uncompressed size 0x80000000", kBoth, [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0x80000000); }, ExtractCheck::kTooLarge},
    {"uncompressed size 0x7FFFFFFF", kBoth, [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0x7FFFFFFF); }, {ExtractCheck::kStoredDataShort, ExtractCheck::kBeyondDeflateRatio}},
    {"uncompressed size one more than the stream holds", kBoth,
     [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, VictimSize() + 1); }, {ExtractCheck::kStoredDataShort, ExtractCheck::kStreamEndsEarly}},
    {"uncompressed size one less than the stream holds", kBoth,
     [](Crafted* c) { c->SetBoth(kLocalUncompressed, kCentralUncompressed, VictimSize() - 1); }, {ExtractCheck::kCrcMismatch, ExtractCheck::kStreamTooLong}},
    {"central uncompressed size alone", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralUncompressed, 100); }, ExtractCheck::kLocalUncompressedSizeDiffers},
    {"central compressed size alone", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralCompressed, 0xFFFFFFF0); }, ExtractCheck::kLocalCompressedSizeDiffers},
    {"central CRC-32 alone", kBoth, [](Crafted* c) { c->Set32(c->central() + kCentralCrc, 0); }, ExtractCheck::kLocalCrcDiffers},
    {"CRC-32 in both headers", kBoth, [](Crafted* c) { c->SetBoth(kLocalCrc, kCentralCrc, 0xFFFFFFFF); }, ExtractCheck::kCrcMismatch},
    {"both sizes 0xFFFFFFFF", kStored,
     [](Crafted* c) {
       c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0xFFFFFFFFu);
       c->SetBoth(kLocalCompressed, kCentralCompressed, 0xFFFFFFFFu);
     }, ExtractCheck::kCentralZip64Values},
    {"central sizes lie behind a data descriptor flag", kDeflated,
     [](Crafted* c) {
       c->Set16(c->local() + kLocalFlags, 0x0008);
       c->Set32(c->central() + kCentralCompressed, 0x7FFFFFF0u);
       c->Set32(c->central() + kCentralUncompressed, 0x7FFFFFF0u);
     }, ExtractCheck::kDataPastEnd},
    {"CRC-32 one bit off in both headers", kDeflated,
     [](Crafted* c) { c->SetBoth(kLocalCrc, kCentralCrc, Get32(c->bytes, c->central() + kCentralCrc) ^ 1); }, ExtractCheck::kCrcMismatch},
    // Methods and flags, in both headers or the local one alone.
    {"method 12", kDeflated, [](Crafted* c) { c->SetBoth16(kLocalMethod, kCentralMethod, 12); }, ExtractCheck::kUnsupportedMethod},
    {"local method differs from the central one", kDeflated,
     [](Crafted* c) { c->Set16(c->local() + kLocalMethod, 0); }, ExtractCheck::kMethodsDiffer},
    {"deflated data declared stored", kDeflated, [](Crafted* c) { c->SetBoth16(kLocalMethod, kCentralMethod, 0); }, ExtractCheck::kStoredDataShort},
    {"stored data declared deflated", kStored, [](Crafted* c) { c->SetBoth16(kLocalMethod, kCentralMethod, 8); }, ExtractCheck::kStreamDamaged},
    {"encryption flag", kStored, [](Crafted* c) { c->SetBoth16(kLocalFlags, kCentralFlags, 0x0001); }, ExtractCheck::kEncrypted},
    // Entry counts of the end record.
    {"entry counts 0xFFFF", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 0xFFFF);
       c->Set16(c->end() + kEndTotalEntries, 0xFFFF);
     }, Reasons(),
     true, true},
    {"entry counts 3 for 2 headers", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 3);
       c->Set16(c->end() + kEndTotalEntries, 3);
     }, Reasons(),
     true, true},
    {"entry counts 1 for 2 headers", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 1);
       c->Set16(c->end() + kEndTotalEntries, 1);
     }, ExtractCheck::kNotFound},
    {"entry counts 0", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 0);
       c->Set16(c->end() + kEndTotalEntries, 0);
     }, ExtractCheck::kNotFound,
     true, false, false},
    {"entries on this disk differ from the total", kBoth, [](Crafted* c) { c->Set16(c->end() + kEndEntriesOnDisk, 1); }, OpenCheck::kEntryCountsDiffer, false},
    {"entries on this disk 3 where the total is 2", kDeflated,
     [](Crafted* c) { c->Set16(c->end() + kEndEntriesOnDisk, 3); }, OpenCheck::kEntryCountsDiffer, false},
    // Central name, extra field and comment lengths of the victim.
    {"central name length past the end", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 0xFFFF); }, IndexCheck::kHeaderPastEnd},
    {"central extra length past the end", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralExtraLength, 0xFFFF); }, IndexCheck::kHeaderPastEnd},
    {"central comment length past the end", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralCommentLength, 0xFFFF); }, IndexCheck::kHeaderPastEnd},
    {"central name length one longer", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 11); }, ExtractCheck::kNotFound},
    {"central name length 0", kBoth, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 0); }, IndexCheck::kEmptyName},
    {"central name length 260", kStored, [](Crafted* c) { c->Set16(c->central() + kCentralNameLength, 260); }, IndexCheck::kHeaderPastEnd},
    {"central header signature", kBoth, [](Crafted* c) { c->Set32(c->central(), kLocalHeaderSignature); },
     IndexCheck::kBadSignature},
    {"central name beginning with a NUL byte", kBoth, [](Crafted* c) { c->bytes[c->central() + kCentralHeaderSize] = 0; },
     IndexCheck::kNameNotDecoded},
    {"victim's name of 300 bytes", kBoth,
     [](Crafted* c) {
       const std::uint16_t method = Get16(c->bytes, c->central() + kCentralMethod);
       c->bytes = ZipBuilder().Add(kGoodName, GoodData(), 8).Add(kVictimName + std::string(290, '_'), VictimData(), method).Build();
     },
     IndexCheck::kNameTooLong},
    // Directory offset and size of the end record.
    {"directory offset past the end", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->size()); }, OpenCheck::kDirectoryPastEndRecord, false},
    {"directory offset 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, 0xFFFFFFFF); }, OpenCheck::kDirectoryPastEndRecord, false},
    {"directory size past the end", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, c->size()); }, OpenCheck::kDirectoryPastEndRecord, false},
    {"directory size 0xFFFFFFFF", kBoth, [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, 0xFFFFFFFF); }, OpenCheck::kDirectoryPastEndRecord, false},
    {"directory offset one too low (every local header one byte off)", kBoth,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->layout.centralDirectoryOffset - 1); }, ExtractCheck::kLocalSignature, true, false,
     false},
    {"directory size one too small (the walk starts inside a header)", kBoth,
     [](Crafted* c) {
       c->Set32(c->end() + kEndDirectorySize, c->end() - c->layout.centralDirectoryOffset - 1);
     }, IndexCheck::kHeaderPastEnd,
     true, false, false},
    {"directory offset one past the end record", kDeflated,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, c->end() + 1); }, OpenCheck::kDirectoryPastEndRecord, false},
    {"directory size one more than there is", kDeflated,
     [](Crafted* c) {
       c->Set32(c->end() + kEndDirectorySize, c->end() - c->layout.centralDirectoryOffset + 1);
     }, OpenCheck::kDirectoryPastEndRecord,
     false},
    // The archive comment length.
    {"comment length past the end", kBoth, [](Crafted* c) { c->Set16(c->end() + kEndCommentLength, 0xFFFF); }, Reasons(), true, true},
    {"comment length 0 with a comment", kBoth, [](Crafted* c) { c->Set16(c->end() + kEndCommentLength, 0); }, Reasons(), true, true},
    {"comment length 0xFFFF with no comment", kDeflated,
     [](Crafted* c) {
       c->bytes.resize(c->end() + kEndRecordSize);
       c->Set16(c->end() + kEndCommentLength, 0xFFFF);
     }, Reasons(),
     true, true},
    // The ZIP64 end locator.
    {"ZIP64 locator offset past the end", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->size()); }, OpenCheck::kZip64RecordMisplaced, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator offset 4 GiB past the record", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->zip64Record() + k4GiB); }, OpenCheck::kZip64RecordMisplaced, false,
     false, false, Start::kZip64End},
    {"ZIP64 locator pointing at itself", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->zip64Locator()); }, OpenCheck::kZip64RecordMisplaced, false, false,
     false, Start::kZip64End},
    {"ZIP64 locator pointing at the end record", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->end()); }, OpenCheck::kZip64RecordMisplaced, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator pointing at the directory", kDeflated,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->layout.centralDirectoryOffset); }, OpenCheck::kZip64RecordMisplaced,
     false, false, false, Start::kZip64End},
    {"ZIP64 locator pointing 0xFFFFFFFF", kDeflated,
     [](Crafted* c) { c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, 0xFFFFFFFFu); }, OpenCheck::kZip64RecordMisplaced, false, false, false,
     Start::kZip64End},
    {"ZIP64 record on disk 1 by the locator", kBoth,
     [](Crafted* c) { c->Set32(c->zip64Locator() + kZip64LocatorRecordDisk, 1); }, OpenCheck::kZip64SeveralDisks, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator counting 2 disks", kBoth,
     [](Crafted* c) { c->Set32(c->zip64Locator() + kZip64LocatorTotalDisks, 2); }, OpenCheck::kZip64SeveralDisks, false, false, false,
     Start::kZip64End},
    {"ZIP64 locator counting 0 disks (as some writers do)", kBoth,
     [](Crafted* c) { c->Set32(c->zip64Locator() + kZip64LocatorTotalDisks, 0); }, Reasons(), true, true, true,
     Start::kZip64End},
    // The ZIP64 end record.
    {"ZIP64 record signature", kBoth, [](Crafted* c) { c->Set32(c->zip64Record(), kEndRecordSignature); }, OpenCheck::kZip64RecordMissing, false,
     false, false, Start::kZip64End},
    {"ZIP64 record size field 2^64 - 1 (found where the locator says)", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64RecordSize, ~std::uint64_t{0}); }, Reasons(), true, true, true,
     Start::kZip64End},
    // Behind a prefix the locator's offset is no file position: only a record just
    // before the locator, of the size a record without extensible data has, is found.
    {"ZIP64 record size field 45 behind a prefix", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64RecordSize, 45); }, OpenCheck::kZip64RecordMissing, false, false, false,
     Start::kPrefixedZip64End},
    {"ZIP64 record of this disk 1", kBoth, [](Crafted* c) { c->Set32(c->zip64Record() + kZip64DiskNumber, 1); }, OpenCheck::kZip64SeveralDisks, false,
     false, false, Start::kZip64End},
    {"ZIP64 directory on disk 1", kBoth, [](Crafted* c) { c->Set32(c->zip64Record() + kZip64DirectoryDisk, 1); }, OpenCheck::kZip64SeveralDisks,
     false, false, false, Start::kZip64End},
    {"ZIP64 entries on this disk differ from the total", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 1); }, OpenCheck::kZip64CountsDiffer, false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 3 for 2 headers (more than the directory holds)", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 3);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 3);
     }, OpenCheck::kZip64TooManyEntries,
     false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 2^32 + 2", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, k4GiB + 2);
       c->Set64(c->zip64Record() + kZip64TotalEntries, k4GiB + 2);
     }, OpenCheck::kZip64ValuesTooLarge,
     false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 0xFFFFFFFF", kDeflated,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 0xFFFFFFFFu);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 0xFFFFFFFFu);
     }, OpenCheck::kZip64TooManyEntries,
     false, false, false, Start::kZip64End},
    {"ZIP64 entry counts 1 for 2 headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 1);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 1);
     }, ExtractCheck::kNotFound,
     true, false, true, Start::kZip64End},
    {"ZIP64 entry counts 0", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64EntriesOnDisk, 0);
       c->Set64(c->zip64Record() + kZip64TotalEntries, 0);
     }, ExtractCheck::kNotFound,
     true, false, false, Start::kZip64End},
    {"ZIP64 directory size 4 GiB more", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectorySize, Get64(c->bytes, c->zip64Record() + kZip64DirectorySize) + k4GiB);
     }, OpenCheck::kZip64ValuesTooLarge,
     false, false, false, Start::kZip64End},
    {"ZIP64 directory offset 4 GiB more", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectoryOffset,
                Get64(c->bytes, c->zip64Record() + kZip64DirectoryOffset) + k4GiB);
     }, OpenCheck::kZip64ValuesTooLarge,
     false, false, false, Start::kZip64End},
    {"ZIP64 directory offset and locator offset both 4 GiB more (they still agree)", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectoryOffset,
                Get64(c->bytes, c->zip64Record() + kZip64DirectoryOffset) + k4GiB);
       c->Set64(c->zip64Locator() + kZip64LocatorRecordOffset, c->zip64Record() + k4GiB);
     }, OpenCheck::kZip64ValuesTooLarge,
     false, false, false, Start::kZip64End},
    {"ZIP64 directory past the record", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64DirectoryOffset, c->zip64Record() + 1); }, OpenCheck::kZip64RecordMisplaced, false, false,
     false, Start::kZip64End},
    {"ZIP64 directory offset one too low", kBoth,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64DirectoryOffset, c->layout.centralDirectoryOffset - 1); }, OpenCheck::kZip64RecordMisplaced,
     false, false, false, Start::kZip64End},
    {"ZIP64 directory size one too small", kBoth,
     [](Crafted* c) {
       c->Set64(c->zip64Record() + kZip64DirectorySize, c->zip64Record() - c->layout.centralDirectoryOffset - 1);
     }, OpenCheck::kZip64RecordMisplaced,
     false, false, false, Start::kZip64End},
    {"ZIP64 directory size 0xFFFFFFFF", kDeflated,
     [](Crafted* c) { c->Set64(c->zip64Record() + kZip64DirectorySize, 0xFFFFFFFFu); }, OpenCheck::kZip64RecordMisplaced, false, false, false,
     Start::kZip64End},
    // The end record beside a ZIP64 end record: the ZIP64 record's values count.
    {"end record counts 1 beside a ZIP64 record of 2", kBoth,
     [](Crafted* c) {
       c->Set16(c->end() + kEndEntriesOnDisk, 1);
       c->Set16(c->end() + kEndTotalEntries, 1);
     }, Reasons(),
     true, true, true, Start::kZip64End},
    {"end record directory offset 0xFFFFFFFF beside a ZIP64 record", kBoth,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectoryOffset, 0xFFFFFFFF); }, Reasons(), true, true, true, Start::kZip64End},
    {"end record directory size 0 beside a ZIP64 record", kBoth,
     [](Crafted* c) { c->Set32(c->end() + kEndDirectorySize, 0); }, Reasons(), true, true, true, Start::kZip64End},
    {"end record of disk 1 beside a ZIP64 record", kBoth, [](Crafted* c) { c->Set16(c->end() + 4, 1); }, OpenCheck::kSeveralDisks, false, false,
     false, Start::kZip64End},
    // The victim's ZIP64 extra fields.
    {"ZIP64 central uncompressed size 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(0), VictimSize() + k4GiB); }, ExtractCheck::kCentralZip64Values, true, false, true,
     Start::kZip64Fields},
    {"ZIP64 central compressed size 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(1), Get64(c->bytes, c->centralZip64Value(1)) + k4GiB); }, ExtractCheck::kCentralZip64Values, true,
     false, true, Start::kZip64Fields},
    {"ZIP64 central local header offset 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), c->local() + k4GiB); }, ExtractCheck::kCentralZip64Values, true, false, true,
     Start::kZip64Fields},
    {"ZIP64 central local header offset past the end", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), c->size()); }, ExtractCheck::kLocalHeaderOutsideFile, true, false, true, Start::kZip64Fields},
    {"ZIP64 central local header offset 0xFFFFFFFF", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), 0xFFFFFFFFu); }, ExtractCheck::kLocalHeaderOutsideFile, true, false, true, Start::kZip64Fields},
    {"ZIP64 central local header offset at the good entry's header", kBoth,
     [](Crafted* c) { c->Set64(c->centralZip64Value(2), c->goodLocal()); }, {ExtractCheck::kMethodsDiffer, ExtractCheck::kLocalCrcDiffers}, true, false, true, Start::kZip64Fields},
    {"ZIP64 central field too short for its three values", kBoth,
     [](Crafted* c) { c->Set16(c->centralZip64() + 2, 16); }, ExtractCheck::kCentralZip64Values, true, false, true, Start::kZip64Fields},
    {"ZIP64 central field length past the extra field", kBoth,
     [](Crafted* c) { c->Set16(c->centralZip64() + 2, 0xFFFF); }, ExtractCheck::kCentralZip64Values, true, false, true, Start::kZip64Fields},
    {"ZIP64 central field under another id", kBoth, [](Crafted* c) { c->Set16(c->centralZip64(), 0x0002); }, ExtractCheck::kCentralZip64Values, true,
     false, true, Start::kZip64Fields},
    {"ZIP64 central sizes swapped", kDeflated,
     [](Crafted* c) {
       const std::uint64_t uncompressed = Get64(c->bytes, c->centralZip64Value(0));
       c->Set64(c->centralZip64Value(0), Get64(c->bytes, c->centralZip64Value(1)));
       c->Set64(c->centralZip64Value(1), uncompressed);
     }, ExtractCheck::kLocalCompressedSizeDiffers,
     true, false, true, Start::kZip64Fields},
    {"ZIP64 local uncompressed size one more than the central one", kBoth,
     [](Crafted* c) { c->Set64(c->localZip64Value(0), VictimSize() + 1); }, ExtractCheck::kLocalUncompressedSizeDiffers, true, false, true, Start::kZip64Fields},
    {"ZIP64 local compressed size 4 GiB more", kBoth,
     [](Crafted* c) { c->Set64(c->localZip64Value(1), Get64(c->bytes, c->localZip64Value(1)) + k4GiB); }, ExtractCheck::kLocalZip64Values, true,
     false, true, Start::kZip64Fields},
    {"ZIP64 local field under another id", kBoth, [](Crafted* c) { c->Set16(c->localZip64(), 0x0002); }, ExtractCheck::kLocalZip64Values, true, false,
     true, Start::kZip64Fields},
    {"ZIP64 local field length past the local extra field", kBoth,
     [](Crafted* c) { c->Set16(c->localZip64() + 2, 0xFFF0); }, ExtractCheck::kLocalZip64Values, true, false, true, Start::kZip64Fields},
    {"ZIP64 uncompressed size 0x80000000 in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(0), 0x80000000u);
       c->Set64(c->localZip64Value(0), 0x80000000u);
     }, ExtractCheck::kTooLarge,
     true, false, true, Start::kZip64Fields},
    {"ZIP64 uncompressed size 0xFFFFFFFF in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(0), 0xFFFFFFFFu);
       c->Set64(c->localZip64Value(0), 0xFFFFFFFFu);
     }, ExtractCheck::kTooLarge,
     true, false, true, Start::kZip64Fields},
    {"ZIP64 compressed size past the end in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(1), c->size());
       c->Set64(c->localZip64Value(1), c->size());
     }, ExtractCheck::kDataPastEnd,
     true, false, true, Start::kZip64Fields},
    {"ZIP64 sizes one more than the stream in both headers", kBoth,
     [](Crafted* c) {
       c->Set64(c->centralZip64Value(0), VictimSize() + 1);
       c->Set64(c->localZip64Value(0), VictimSize() + 1);
     }, {ExtractCheck::kStoredDataShort, ExtractCheck::kStreamEndsEarly},
     true, false, true, Start::kZip64Fields},
    // An entry declared empty whose data is not.
    {"declared empty, a deflate stream of a reserved block type", kDeflated,
     [](Crafted* c) { DeclareEmpty(c, Bytes{0x07, 0xFF, 0xFF}); }, ExtractCheck::kStreamDamaged, true, false, true,
     Start::kPlain, 0},
    {"declared empty, a deflate stream of the byte A", kDeflated,
     [](Crafted* c) { DeclareEmpty(c, Bytes{0x73, 0x04, 0x00}); }, ExtractCheck::kStreamTooLong, true, false, true,
     Start::kPlain, 0},
    {"declared empty, its deflate stream of 40,000 bytes", kDeflated,
     [](Crafted* c) {
       c->SetBoth(kLocalUncompressed, kCentralUncompressed, 0);
       c->SetBoth(kLocalCrc, kCentralCrc, 0);
     }, ExtractCheck::kStreamTooLong,
     true, false, true, Start::kPlain, 0},
    {"declared empty, a deflate stream of nothing", kDeflated, [](Crafted* c) { DeclareEmpty(c, Bytes{0x03, 0x00}); },
     Reasons(), true, true, true, Start::kPlain, 0, true},
    {"declared empty, no data at all", kBoth, [](Crafted* c) { DeclareEmpty(c, Bytes{}); }, Reasons(), true, true,
     true, Start::kPlain, 0, true},
    // The data itself.
    {"deflate stream of noise", kDeflated,
     [](Crafted* c) {
       const Bytes noise = MakeNoise(200, 3);
       const std::size_t data = c->local() + kLocalHeaderSize + kVictimName.size();
       std::copy(noise.begin(), noise.end(), c->bytes.begin() + static_cast<std::ptrdiff_t>(data));
     }, ExtractCheck::kStreamDamaged},
    // Whole files that the reader does not open, neither entry with them.
    {"an end record alone (an archive without entries)", kStored, [](Crafted* c) { c->bytes = ZipBuilder().Build(); },
     OpenCheck::kEndRecordAtStart, false, false, false},
    {"an empty file", kStored, [](Crafted* c) { c->bytes.clear(); }, OpenCheck::kEmptyFile, false, false, false},
    {"text, not an archive", kStored, [](Crafted* c) { c->bytes = BytesOf(std::string(100, 't')); },
     OpenCheck::kNoEndRecord, false, false, false},
  };
  return rows;
}

std::vector<LyingArchive> LyingArchives() {
  std::vector<LyingArchive> archives;
  for (std::uint16_t method : {0, 8}) {
    for (const LyingArchiveRow& row : LyingArchiveRows()) {
      if ((row.victims & (method == 8 ? kDeflated : kStored)) == 0) continue;
      Crafted crafted = MakeArchive(method, row.start);
      row.lie(&crafted);
      archives.push_back({std::string(row.what) + (method == 8 ? ", deflated" : ", stored"), &row, method,
                          method == 8 ? row.why.deflated : row.why.stored, std::move(crafted.bytes)});
    }
  }
  return archives;
}

}  // namespace zipgfx_test
