// The directory half of CUnzip: mapping the archive, finding the end record and
// indexing the central directory.
#include "archive/unzip.h"

#include <algorithm>

#include "archive/name_decode.h"
#include "archive/name_fold.h"

namespace zipgfx {

CUnzip::CUnzip() { nameIndex_.SetBucketCount(NameIndex::kDefaultBucketCount); }

CUnzip::~CUnzip() {
  Close();
  fileSize_ = 0;
  nameIndex_.RemoveAll();
}

bool CUnzip::IsMapped() const {
  return file_ != INVALID_HANDLE_VALUE && mapping_ != nullptr && view_ != nullptr;
}

void CUnzip::ReleaseFileHandles() {
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  if (mapping_ != nullptr) {
    CloseHandle(mapping_);
    mapping_ = nullptr;
  }
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
}

void CUnzip::Close() {
  state_.openEntry.reset();
  ReleaseFileHandles();
}

BOOL CUnzip::Open(LPCWSTR path) {
  SetLastError(0);
  if (path == nullptr) return FALSE;
  file_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return FALSE;

  // Files of 4 GiB or more cannot be addressed with the format's 32-bit offsets.
  DWORD sizeHigh = 0;
  fileSize_ = GetFileSize(file_, &sizeHigh);
  if (fileSize_ == 0 || fileSize_ == INVALID_FILE_SIZE || sizeHigh != 0) {
    ReleaseFileHandles();
    return FALSE;
  }
  mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping_ == nullptr) {
    ReleaseFileHandles();
    return FALSE;
  }
  view_ = static_cast<const BYTE*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, fileSize_));
  if (view_ == nullptr) {
    ReleaseFileHandles();
    return FALSE;
  }

  endRecordPosition_ = FindEndRecord();
  if (endRecordPosition_ == kNoEndRecord) {
    Close();
    return FALSE;
  }
  // The search guarantees that the whole 22-byte record lies inside the file.
  const ByteReader view = View();
  const std::uint32_t end = static_cast<std::uint32_t>(endRecordPosition_);
  std::uint16_t diskNumber = 0, directoryDisk = 0, entriesOnDisk = 0, totalEntries = 0, commentLength = 0;
  std::uint32_t directorySize = 0, directoryOffset = 0;
  view.ReadU16(end + kEndRecordDiskNumber, &diskNumber);
  view.ReadU16(end + kEndRecordDirectoryDisk, &directoryDisk);
  view.ReadU16(end + kEndRecordEntriesOnDisk, &entriesOnDisk);
  view.ReadU16(end + kEndRecordTotalEntries, &totalEntries);
  view.ReadU32(end + kEndRecordDirectorySize, &directorySize);
  view.ReadU32(end + kEndRecordDirectoryOffset, &directoryOffset);
  view.ReadU16(end + kEndRecordCommentLength, &commentLength);
  // Single-disk archives only.
  if (totalEntries != entriesOnDisk || directoryDisk != 0 || diskNumber != 0) {
    Close();
    return FALSE;
  }
  state_.entriesOnDisk = entriesOnDisk;
  state_.directorySize = directorySize;
  state_.directoryOffset = directoryOffset;
  state_.commentLength = commentLength;

  std::uint32_t directoryEnd;
  if (!CheckedAdd(directoryOffset, directorySize, &directoryEnd) || directoryEnd > end) {
    Close();
    return FALSE;
  }
  state_.prefix = end - directoryEnd;

  nameIndex_.SetBucketCount(static_cast<std::uint32_t>(6u * totalEntries / 5u));
  // directoryOffset + prefix <= end, so the walk starts inside the file.
  std::uint32_t offset = directoryOffset + state_.prefix;
  nameIndex_.Reserve(totalEntries, SumNameLengths(offset, totalEntries));
  WideString key;
  for (std::uint32_t record = 0; record < totalEntries; ++record) {
    std::uint32_t length = IndexCentralHeader(offset, &key);
    if (length == 0) break;  // a header reaching past the file ends the walk
    offset += length;        // cannot overflow: the header lies inside the file
  }
  state_.directoryReady = 1;
  return TRUE;
}

std::int32_t CUnzip::FindEndRecord() const {
  if (fileSize_ < kEndRecordSize + 1) return kNoEndRecord;
  const std::uint32_t highest = fileSize_ - kEndRecordSize;
  const std::uint32_t lowest = fileSize_ > kEndRecordSearchSpan + 1 ? fileSize_ - kEndRecordSearchSpan : 1;
  const ByteReader view = View();
  for (std::uint32_t position = highest; position >= lowest; --position) {
    std::uint32_t signature;
    if (view.ReadU32(position, &signature) && signature == kEndRecordSignature) {
      return static_cast<std::int32_t>(position);
    }
  }
  return kNoEndRecord;
}

std::size_t CUnzip::SumNameLengths(std::uint32_t offset, std::uint32_t count) const {
  const ByteReader view = View();
  std::size_t sum = 0;
  for (std::uint32_t record = 0; record < count; ++record) {
    const std::uint8_t* fixed = view.At(offset, kCentralHeaderSize);
    if (fixed == nullptr) break;
    const auto* header = reinterpret_cast<const INTERNAL_FILE_INFO*>(fixed);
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
  const std::uint8_t* fixed = view.At(offset, kCentralHeaderSize);
  if (fixed == nullptr) return 0;
  const auto* header = reinterpret_cast<const INTERNAL_FILE_INFO*>(fixed);
  const std::uint32_t nameLength = header->fileNameLength.Get();
  const std::uint32_t extraLength = header->extraFieldLength.Get();
  const std::uint32_t length = kCentralHeaderSize + nameLength + extraLength + header->fileCommentLength.Get();
  if (!view.Contains(offset, length)) return 0;

  if (header->signature.Get() != kCentralHeaderSignature || nameLength == 0) return length;
  const std::uint8_t* name = fixed + kCentralHeaderSize;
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
