#include "archive/end_records.h"

#include "archive/zip_records.h"

namespace zipgfx {
namespace {

// The record's place in the file: just before the locator when it has no extensible
// data (as every writer makes it), else at the offset the locator stores, which is
// then taken as a file position. Null when neither place holds a record.
const ZIP64_END_RECORD* LocateZip64EndRecord(const ByteReader& file, std::uint32_t locatorPosition,
                                             std::uint64_t storedOffset, std::uint32_t* position) {
  if (locatorPosition >= kZip64EndRecordSize) {
    const std::uint32_t before = locatorPosition - kZip64EndRecordSize;
    const ZIP64_END_RECORD* record = file.RecordAt<ZIP64_END_RECORD>(before);
    if (record != nullptr && record->signature.Get() == kZip64EndRecordSignature &&
        record->recordSize.Get() == kZip64EndRecordSizeField) {
      *position = before;
      return record;
    }
  }
  if (storedOffset <= locatorPosition && locatorPosition - storedOffset >= kZip64EndRecordSize) {
    const auto at = static_cast<std::uint32_t>(storedOffset);
    const ZIP64_END_RECORD* record = file.RecordAt<ZIP64_END_RECORD>(at);
    if (record != nullptr && record->signature.Get() == kZip64EndRecordSignature) {
      *position = at;
      return record;
    }
  }
  return nullptr;
}

}  // namespace

Zip64EndRecord ReadZip64EndRecord(const ByteReader& file, std::uint32_t endRecordPosition, DirectoryPlace* place,
                                  OpenCheck* refusal) {
  auto refuse = [refusal](OpenCheck check) {
    *refusal = check;
    return Zip64EndRecord::kRefused;
  };
  if (endRecordPosition < kZip64LocatorSize) return Zip64EndRecord::kAbsent;
  const std::uint32_t locatorPosition = endRecordPosition - kZip64LocatorSize;
  const ZIP64_END_LOCATOR* locator = file.RecordAt<ZIP64_END_LOCATOR>(locatorPosition);
  if (locator == nullptr || locator->signature.Get() != kZip64LocatorSignature) return Zip64EndRecord::kAbsent;

  // Single-disk archives only; some writers count such an archive's disks as 0.
  if (locator->recordDisk.Get() != 0 || locator->totalDisks.Get() > 1) return refuse(OpenCheck::kZip64SeveralDisks);
  const std::uint64_t storedOffset = locator->recordOffset.Get();
  std::uint32_t position = 0;
  const ZIP64_END_RECORD* record = LocateZip64EndRecord(file, locatorPosition, storedOffset, &position);
  if (record == nullptr) return refuse(OpenCheck::kZip64RecordMissing);
  const std::uint64_t entries = record->totalEntries.Get();
  if (record->diskNumber.Get() != 0 || record->directoryDisk.Get() != 0) return refuse(OpenCheck::kZip64SeveralDisks);
  if (record->entriesOnDisk.Get() != entries) return refuse(OpenCheck::kZip64CountsDiffer);
  // Nothing in a file below 4 GiB lies 4 GiB or more from its start.
  const std::uint64_t size = record->directorySize.Get(), offset = record->directoryOffset.Get();
  if (entries > UINT32_MAX || size > UINT32_MAX || offset > UINT32_MAX) return refuse(OpenCheck::kZip64ValuesTooLarge);
  // Every central header takes at least 46 bytes: a larger count is a lie, and would
  // size the index for entries that are not there.
  if (entries > size / kCentralHeaderSize) return refuse(OpenCheck::kZip64TooManyEntries);
  // The record follows the directory, in the archive's own offsets as in the file: the
  // locator must place it where the directory ends, so that both give the same count
  // of bytes in front of the archive.
  if (offset + size != storedOffset) return refuse(OpenCheck::kZip64RecordMisplaced);

  place->entries = static_cast<std::uint32_t>(entries);
  place->size = static_cast<std::uint32_t>(size);
  place->offset = static_cast<std::uint32_t>(offset);
  place->end = position;
  return Zip64EndRecord::kRead;
}

}  // namespace zipgfx
