// The directory half of CUnzip: mapping the archive, finding the end record and
// indexing the central directory.
#include "archive/unzip.h"

#include <algorithm>

#include "archive/name_decode.h"
#include "archive/name_fold.h"

namespace zipgfx {

CUnzip::CUnzip() { nameIndex_.SetBucketCount(NameIndex::kDefaultBucketCount); }

// The members release themselves, in the order their declaration gives.
CUnzip::~CUnzip() = default;

void CUnzip::Close() {
  state_.openEntry.reset();
  file_.Reset();
}

BOOL CUnzip::Open(LPCWSTR path) {
  SetLastError(0);
  const EndRecordSearch endRecord = file_.Map(path) ? FindEndRecord() : EndRecordSearch{};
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
  const END_RECORD* record = View().RecordAt<END_RECORD>(position);
  if (record == nullptr) return false;
  // Single-disk archives only.
  const std::uint16_t entriesOnDisk = record->entriesOnDisk.Get();
  if (record->totalEntries.Get() != entriesOnDisk || record->directoryDisk.Get() != 0 ||
      record->diskNumber.Get() != 0) {
    return false;
  }
  state_.entriesOnDisk = entriesOnDisk;
  state_.directorySize = record->directorySize.Get();
  state_.directoryOffset = record->directoryOffset.Get();
  state_.commentLength = record->commentLength.Get();

  // Whatever stands between the directory's end and the record is taken for bytes put
  // in front of the archive; at full width, so that any prefix below 4 GiB counts.
  std::uint32_t directoryEnd;
  if (!CheckedAdd(state_.directoryOffset, state_.directorySize, &directoryEnd) || directoryEnd > position) {
    return false;
  }
  state_.prefix = position - directoryEnd;
  return true;
}

void CUnzip::IndexDirectory() {
  const std::uint32_t totalEntries = state_.entriesOnDisk;  // equal to the total
  nameIndex_.SetBucketCount(6u * totalEntries / 5u);
  // directoryOffset + prefix <= the end record's position, so the walk starts inside
  // the file.
  std::uint32_t offset = state_.directoryOffset + state_.prefix;
  nameIndex_.Reserve(totalEntries, SumNameLengths(offset, totalEntries));
  WideString key;
  for (std::uint32_t record = 0; record < totalEntries; ++record) {
    const std::uint32_t length = IndexCentralHeader(offset, &key);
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
    const std::uint32_t length = kCentralHeaderSize + header->fileNameLength.Get() +
                                 header->extraFieldLength.Get() + header->fileCommentLength.Get();
    if (!view.Contains(offset, length)) break;
    // Names too long for the decoding stage are never indexed; counting them in full
    // would let a file full of them reserve far more than the index ever holds.
    sum += std::min<std::uint32_t>(header->fileNameLength.Get(), kNameBufferSize - 1);
    offset += length;
  }
  return sum;
}

std::uint32_t CUnzip::IndexCentralHeader(std::uint32_t offset, WideString* key) {
  const ByteReader view = View();
  const INTERNAL_FILE_INFO* header = view.RecordAt<INTERNAL_FILE_INFO>(offset);
  if (header == nullptr) return 0;
  const std::uint32_t nameLength = header->fileNameLength.Get();
  const std::uint32_t extraLength = header->extraFieldLength.Get();
  const std::uint32_t length = kCentralHeaderSize + nameLength + extraLength + header->fileCommentLength.Get();
  if (!view.Contains(offset, length)) return 0;

  if (header->signature.Get() != kCentralHeaderSignature || nameLength == 0) return length;
  const std::uint8_t* name = reinterpret_cast<const std::uint8_t*>(header) + kCentralHeaderSize;
  const bool utf8 = (header->flags.Get() & kUtf8NameFlag) != 0;
  bool decoded = false;
  if (!utf8) {
    // Tools that store UTF-8 names without the flag say so in a Unicode Path field.
    std::uint32_t unicodeLength = 0;
    const std::uint8_t* unicodeName =
        FindUnicodePathName(ByteReader(name + nameLength, extraLength), name, nameLength, &unicodeLength);
    if (unicodeName != nullptr) decoded = DecodeEntryName(unicodeName, unicodeLength, true, key);
  }
  if (!decoded) decoded = DecodeEntryName(name, nameLength, utf8, key);
  if (!decoded) return length;
  FoldName(key);
  nameIndex_.Insert(key->data(), key->size(), header);
  return length;
}

}  // namespace zipgfx
