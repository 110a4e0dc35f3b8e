// The directory half of CUnzip: mapping the archive, finding the end record and
// indexing the central directory.
#include "archive/unzip.h"

#include <algorithm>

#include "archive/end_records.h"
#include "archive/name_decode.h"
#include "archive/name_fold.h"

namespace zipgfx {

CUnzip::CUnzip() { nameIndex_.SetBucketCount(NameIndex::kDefaultBucketCount); }

// The members release themselves, in the order their declaration gives.
CUnzip::~CUnzip() = default;

void CUnzip::Close() {
  state_.openEntry.reset();
  decompressor_.reset();
  file_.Reset();
}

BOOL CUnzip::Open(LPCWSTR path) {
  SetLastError(0);
  openCheck_ = file_.Map(path);
  const EndRecordSearch endRecord = openCheck_ == OpenCheck::kOk ? FindEndRecord() : EndRecordSearch{};
  if (openCheck_ == OpenCheck::kOk && !endRecord.found) {
    // Tools write an archive without entries as an end record alone, which stands at
    // offset 0.
    const END_RECORD* first = View().RecordAt<END_RECORD>(0);
    const bool atStart = first != nullptr && first->signature.Get() == kEndRecordSignature;
    openCheck_ = atStart ? OpenCheck::kEndRecordAtStart : OpenCheck::kNoEndRecord;
  }
  if (!endRecord.found || !ReadEndRecord(endRecord.position)) {
    Close();
    return FALSE;
  }
  IndexDirectory();
  state_.directoryReady = 1;
  return TRUE;
}

CUnzip::EndRecordSearch CUnzip::FindEndRecord() const {
  const ByteReader view = View();
  const std::uint32_t fileSize = static_cast<std::uint32_t>(view.Size());  // below 4 GiB
  if (fileSize < kEndRecordSize + 1) return {};
  // Position 0 is never a candidate.
  const std::uint32_t highest = fileSize - kEndRecordSize;
  const std::uint32_t lowest = fileSize > kEndRecordSearchSpan + 1 ? fileSize - kEndRecordSearchSpan : 1;
  for (std::uint32_t position = highest; position >= lowest; --position) {
    const END_RECORD* record = view.RecordAt<END_RECORD>(position);
    if (record != nullptr && record->signature.Get() == kEndRecordSignature) return {position, true};
  }
  return {};
}

bool CUnzip::ReadEndRecord(std::uint32_t position) {
  auto refuse = [this](OpenCheck check) {
    openCheck_ = check;
    return false;
  };
  const ByteReader view = View();
  const END_RECORD* record = view.RecordAt<END_RECORD>(position);
  if (record == nullptr) return refuse(OpenCheck::kNoEndRecord);
  const std::uint16_t entriesOnDisk = record->entriesOnDisk.Get();
  DirectoryPlace directory;
  directory.entries = record->totalEntries.Get();
  directory.size = record->directorySize.Get();
  directory.offset = record->directoryOffset.Get();
  directory.end = position;
  // Single-disk archives only. With a ZIP64 end record its own fields count, and the
  // end record's may be saturated.
  switch (ReadZip64EndRecord(view, position, &directory, &openCheck_)) {
    case Zip64EndRecord::kRefused:
      return false;
    case Zip64EndRecord::kRead:
      if ((record->diskNumber.Get() != 0 && record->diskNumber.Get() != kSaturated16) ||
          (record->directoryDisk.Get() != 0 && record->directoryDisk.Get() != kSaturated16)) {
        return refuse(OpenCheck::kSeveralDisks);
      }
      break;
    case Zip64EndRecord::kAbsent:
      // Counts of 0xFFFF and sizes or offsets of 0xFFFFFFFF without a ZIP64 record are
      // taken as they stand: 65,535 entries fit in the end record.
      if (record->directoryDisk.Get() != 0 || record->diskNumber.Get() != 0) return refuse(OpenCheck::kSeveralDisks);
      if (directory.entries != entriesOnDisk) return refuse(OpenCheck::kEntryCountsDiffer);
      break;
  }
  state_.entriesOnDisk = entriesOnDisk;
  state_.entryCount = directory.entries;
  state_.directorySize = directory.size;
  state_.directoryOffset = directory.offset;
  state_.commentLength = record->commentLength.Get();

  // Whatever stands between the directory's end and the record after it (the ZIP64 end
  // record, or the end record) is taken for bytes put in front of the archive; at full
  // width, so that any prefix below 4 GiB counts.
  std::uint32_t directoryEnd;
  if (!CheckedAdd(directory.offset, directory.size, &directoryEnd) || directoryEnd > directory.end) {
    return refuse(OpenCheck::kDirectoryPastEndRecord);
  }
  state_.prefix = directory.end - directoryEnd;
  return true;
}

void CUnzip::IndexDirectory() {
  const std::uint32_t totalEntries = state_.entryCount;
  // At most 93 million headers fit in a directory below 4 GiB, so 6 times as many
  // still fit in 32 bits.
  nameIndex_.SetBucketCount(static_cast<std::uint32_t>(std::uint64_t{6} * totalEntries / 5u));
  // directoryOffset + prefix <= the end record's position, so the walk starts inside
  // the file.
  std::uint32_t offset = state_.directoryOffset + state_.prefix;
  nameIndex_.Reserve(totalEntries, SumNameLengths(offset, totalEntries));
  WideString key;
  for (std::uint32_t record = 0; record < totalEntries; ++record) {
    IndexCheck check = IndexCheck::kIndexed;
    const std::uint32_t length = IndexCentralHeader(offset, &key, &check);
    if (check != IndexCheck::kIndexed) {
      lastIndexCheck_ = check;
      ++skippedHeaders_;
    }
    if (observer_ != nullptr) observer_->OnCentralHeader(offset, View().RecordAt<INTERNAL_FILE_INFO>(offset), check);
    if (length == 0) break;  // a header reaching past the file ends the walk
    offset += length;        // cannot overflow: the header lies inside the file
  }
}

std::size_t CUnzip::SumNameLengths(std::uint32_t offset, std::uint32_t count) const {
  const ByteReader view = View();
  std::size_t sum = 0;
  for (std::uint32_t record = 0; record < count; ++record) {
    const INTERNAL_FILE_INFO* header = view.RecordAt<INTERNAL_FILE_INFO>(offset);
    if (header == nullptr) break;
    const std::uint32_t length = kCentralHeaderSize + header->fileNameLength.Get() + header->extraFieldLength.Get() +
                                 header->fileCommentLength.Get();
    if (!view.Contains(offset, length)) break;
    // Names too long for the decoding stage are never indexed; counting them in full
    // would let a file full of them reserve far more than the index ever holds.
    sum += std::min<std::uint32_t>(header->fileNameLength.Get(), kNameBufferSize - 1);
    offset += length;
  }
  return sum;
}

// Not inlined into the walk: the member is there anyway, and a second copy would cost
// the DLL half a kilobyte for a call per header saved.
[[gnu::noinline]] std::uint32_t CUnzip::IndexCentralHeader(std::uint32_t offset, WideString* key, IndexCheck* check) {
  const ByteReader view = View();
  const INTERNAL_FILE_INFO* header = view.RecordAt<INTERNAL_FILE_INFO>(offset);
  *check = IndexCheck::kHeaderPastEnd;
  if (header == nullptr) return 0;
  const std::uint32_t nameLength = header->fileNameLength.Get();
  const std::uint32_t extraLength = header->extraFieldLength.Get();
  const std::uint32_t length = kCentralHeaderSize + nameLength + extraLength + header->fileCommentLength.Get();
  if (!view.Contains(offset, length)) return 0;

  *check = IndexCheck::kBadSignature;
  if (header->signature.Get() != kCentralHeaderSignature) return length;
  *check = IndexCheck::kEmptyName;
  if (nameLength == 0) return length;
  // What a name that does not decode is refused for.
  *check = nameLength >= kNameBufferSize ? IndexCheck::kNameTooLong : IndexCheck::kNameNotDecoded;
  const std::uint8_t* name = reinterpret_cast<const std::uint8_t*>(header) + kCentralHeaderSize;
  if ((header->flags.Get() & kUtf8NameFlag) != 0) {
    if (DecodeEntryName(name, nameLength, true, key)) InsertKey(key, header, NameIndex::KeyKind::kName, check);
    return length;
  }
  // Tools that store names in another encoding may give the UTF-8 form in a Unicode
  // Path field; it is the name.
  std::uint32_t unicodeLength = 0;
  const std::uint8_t* unicodeName =
      FindUnicodePathName(ByteReader(name + nameLength, extraLength), name, nameLength, &unicodeLength);
  if (unicodeName != nullptr && DecodeEntryName(unicodeName, unicodeLength, true, key)) {
    InsertKey(key, header, NameIndex::KeyKind::kName, check);
    return length;
  }
  if (DecodeEntryName(name, nameLength, false, key)) InsertKey(key, header, NameIndex::KeyKind::kName, check);
  // Others store UTF-8 without the flag (Info-ZIP's zip on Unix, in most locales): a
  // name that reads as UTF-8 is found that way too, wherever no name of the archive
  // reads so already. An ASCII name costs only the scan for a byte above 0x7F.
  if (IsUtf8BeyondAscii(name, nameLength) && DecodeEntryName(name, nameLength, true, key)) {
    InsertKey(key, header, NameIndex::KeyKind::kSecondReading, check);
  }
  return length;
}

void CUnzip::InsertKey(WideString* key, const INTERNAL_FILE_INFO* header, NameIndex::KeyKind kind, IndexCheck* check) {
  *check = IndexCheck::kIndexed;
  if (observer_ != nullptr) observer_->OnName(header, *key, kind);
  FoldName(key);
  nameIndex_.Insert(key->data(), key->size(), header, kind);
}

}  // namespace zipgfx
