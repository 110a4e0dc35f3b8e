// The extraction half of CUnzip: one entry at a time, checked against its local
// header, copied or inflated straight from the view, and verified by its CRC-32.
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/entry_crc.h"
#include "archive/extra_fields.h"
#include "archive/name_fold.h"
#include "archive/unzip.h"

namespace zipgfx {
namespace {

// Deflate cannot expand a byte of input to more than 1032 bytes of output, so an entry
// declaring more than that would fall short whatever its data.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

bool CanDeliver(std::uint16_t method, std::uint32_t compressedSize, std::uint32_t uncompressedSize) {
  if (method == kMethodStored) return uncompressedSize <= compressedSize;
  return uncompressedSize <= (std::uint64_t{compressedSize} + 1) * kMaxDeflateRatio;
}

// Keeps why the current entry is refused, and gives the code it is reported with.
std::int32_t Refuse(ARCHIVE_STATE* state, ExtractCheck check, std::int32_t result = UNZIP_BAD_HEADER) {
  state->extractCheck = check;
  return result;
}

// Why a read that was to deliver expected bytes failed: its count or result code, or,
// when every byte came, the CRC-32 that CloseCurrentEntry compared.
ExtractCheck ReadRefusal(std::uint16_t method, std::int32_t count, std::uint32_t expected) {
  if (count == UNZIP_DATA_ERROR) return ExtractCheck::kStreamDamaged;
  if (count == UNZIP_BUF_ERROR) return ExtractCheck::kStreamTooLong;
  if (count < 0) return ExtractCheck::kDataPastEnd;
  if (static_cast<std::uint32_t>(count) == expected) return ExtractCheck::kCrcMismatch;
  return method == kMethodStored ? ExtractCheck::kStoredDataShort : ExtractCheck::kStreamEndsEarly;
}

}  // namespace

void ReleaseEntryReadState::operator()(ENTRY_READ_STATE* entry) const { std::free(entry); }

void CUnzip::ReleaseDecompressor::operator()(libdeflate_decompressor* decompressor) const {
  libdeflate_free_decompressor(decompressor);
}

BYTE* CUnzip::ExtractFile(LPCWSTR name, DWORD* size) {
  const INTERNAL_FILE_INFO* header = FindEntry(name, size);
  return header != nullptr ? ExtractEntry(header, size) : nullptr;
}

// Out of line: both extractions call it, and the DLL's size counts.
__attribute__((noinline)) const INTERNAL_FILE_INFO* CUnzip::FindEntry(LPCWSTR name, DWORD* size) {
  WideString folded;
  if (name != nullptr) folded = name;
  FoldName(&folded);
  *size = 0;
  state_.extractCheck = IsMapped() ? ExtractCheck::kNotFound : ExtractCheck::kNotOpen;
  if (!IsMapped() || state_.entryCount == 0) return nullptr;
  return nameIndex_.Find(folded.data(), folded.size());
}

BYTE* CUnzip::ExtractNextFile(WideString* name, DWORD* size, BOOL restart) {
  *size = 0;
  if (restart) iteration_ = nameIndex_.IsEmpty() ? NameIndex::kEnd : nameIndex_.Start();
  if (iteration_ == NameIndex::kEnd || !IsMapped()) return nullptr;
  // Each entry is visited once, under its name: second readings of names are passed
  // over. The position moves on first, so that a failed entry does not stop the
  // iteration.
  WideString key;
  const INTERNAL_FILE_INFO* header = nullptr;
  NameIndex::KeyKind kind = NameIndex::KeyKind::kSecondReading;
  while (kind == NameIndex::KeyKind::kSecondReading) {
    if (iteration_ == NameIndex::kEnd) return nullptr;
    nameIndex_.GetNext(&iteration_, &key, &header, &kind);
  }
  *name = std::move(key);
  if (header == nullptr) {
    iteration_ = NameIndex::kEnd;
    return nullptr;
  }
  return ExtractEntry(header, size);
}

CUnzip::ExtractionStart CUnzip::StartExtraction(const INTERNAL_FILE_INFO* header) {
  std::memcpy(&state_.currentEntry, header, sizeof(INTERNAL_FILE_INFO));
  state_.extractCheck = ExtractCheck::kOk;
  // The index holds only headers that lie in the view with their name, extra field and
  // comment.
  const std::uint8_t* extra =
      reinterpret_cast<const std::uint8_t*>(header) + kCentralHeaderSize + header->fileNameLength.Get();
  state_.currentExtra = ByteReader(extra, header->extraFieldLength.Get());
  if (OpenCurrentEntry(&state_) != UNZIP_OK) return ExtractionStart::kRefused;

  // The sizes as the open entry took them, those of a ZIP64 extra field included.
  const std::uint32_t uncompressedSize = state_.openEntry->uncompressedLeft;
  const std::uint32_t compressedSize = state_.openEntry->compressedLeft;
  // A count above INT32_MAX could not be told from a result code.
  const std::uint16_t method = state_.currentEntry.compressionMethod.Get();
  if (uncompressedSize > INT32_MAX) {
    CloseCurrentEntry(&state_);
    Refuse(&state_, ExtractCheck::kTooLarge);
    return ExtractionStart::kRefused;
  }
  // The read would fall short: fail as it would, without allocating a size that the
  // data cannot fill.
  if (!CanDeliver(method, compressedSize, uncompressedSize)) {
    Refuse(&state_, method == kMethodStored ? ExtractCheck::kStoredDataShort : ExtractCheck::kBeyondDeflateRatio);
    return ExtractionStart::kFallsShort;
  }
  return ExtractionStart::kOpen;
}

BYTE* CUnzip::ExtractEntry(const INTERNAL_FILE_INFO* header, DWORD* size) {
  const ExtractionStart start = StartExtraction(header);
  if (start == ExtractionStart::kRefused) return nullptr;
  const std::uint32_t uncompressedSize = state_.openEntry->uncompressedLeft;
  const std::uint16_t method = state_.openEntry->method;
  if (start == ExtractionStart::kFallsShort) {
    *size = uncompressedSize;
    return nullptr;
  }
  BYTE* buffer = new (std::nothrow) BYTE[uncompressedSize];
  if (buffer == nullptr) {
    CloseCurrentEntry(&state_);
    Refuse(&state_, ExtractCheck::kNoMemory);
    return nullptr;
  }
  *size = uncompressedSize;
  const std::int32_t count = ReadCurrentEntry(&state_, buffer, uncompressedSize);
  // A short or failed read leaves the entry open until the next extraction or Close.
  if (count >= 0 && static_cast<std::uint32_t>(count) == uncompressedSize && CloseCurrentEntry(&state_) == UNZIP_OK) {
    return buffer;
  }
  Refuse(&state_, ReadRefusal(method, count, uncompressedSize));
  delete[] buffer;
  return nullptr;
}

ByteReader CUnzip::ExtractFileInPlace(LPCWSTR name, EntryBuffer* buffer) {
  DWORD size = 0;
  const INTERNAL_FILE_INFO* header = FindEntry(name, &size);
  if (header == nullptr || StartExtraction(header) != ExtractionStart::kOpen) return ByteReader();
  ENTRY_READ_STATE& entry = *state_.openEntry;
  const std::uint32_t uncompressedSize = entry.uncompressedLeft;
  const std::uint16_t method = entry.method;
  const std::uint8_t* bytes = nullptr;
  std::int32_t count = UNZIP_BAD_HEADER;
  if (method == kMethodStored) {
    // The bytes stay where they are; the file is open without write sharing, so the
    // bytes the CRC-32 covers are the bytes the caller reads.
    bytes = TakeStoredBytes(&entry, uncompressedSize);
    if (bytes != nullptr) {
      entry.runningCrc = UpdateCrc32(entry.runningCrc, bytes, uncompressedSize);
      count = static_cast<std::int32_t>(uncompressedSize);
    }
  } else {
    std::uint8_t* out = buffer->Reserve(uncompressedSize);
    if (out == nullptr) {
      CloseCurrentEntry(&state_);
      Refuse(&state_, ExtractCheck::kNoMemory);
      return ByteReader();
    }
    count = ReadCurrentEntry(&state_, out, uncompressedSize);
    if (count >= 0 && static_cast<std::uint32_t>(count) == uncompressedSize) bytes = out;
  }
  // As for a new buffer, a short read leaves the entry open.
  if (bytes == nullptr || CloseCurrentEntry(&state_) != UNZIP_OK) {
    Refuse(&state_, ReadRefusal(method, count, uncompressedSize));
    return ByteReader();
  }
  return ByteReader(bytes, uncompressedSize);
}

std::int32_t CUnzip::OpenCurrentEntry(ARCHIVE_STATE* state) {
  if (state == nullptr || state->directoryReady == 0) return UNZIP_BAD_STATE;
  if (state->openEntry) CloseCurrentEntry(state);

  std::uint32_t localLengths = 0;
  ENTRY_SIZES sizes;
  if (CheckLocalHeader(state, &localLengths, &sizes) != UNZIP_OK) return UNZIP_BAD_HEADER;

  // The data is read where it lies in the view, which stays mapped while the entry is
  // open: copying it into an input buffer first would cost a pass over the data and
  // change nothing of what is read.
  auto* record = static_cast<ENTRY_READ_STATE*>(std::calloc(1, sizeof(ENTRY_READ_STATE)));
  if (record == nullptr) return Refuse(state, ExtractCheck::kNoMemory, UNZIP_NO_MEMORY);
  OpenEntry entry(record);

  const INTERNAL_FILE_INFO& current = state->currentEntry;
  entry->expectedCrc = current.crc32.Get();
  entry->runningCrc = 0;
  entry->method = current.compressionMethod.Get();
  if (entry->method == kMethodDeflated) {
    // A decompressor that cannot be made now may be made by a later extraction.
    if (!decompressor_) decompressor_.reset(libdeflate_alloc_decompressor());
    if (!decompressor_) return Refuse(state, ExtractCheck::kNoMemory, UNZIP_NO_MEMORY);
    entry->decompressor = decompressor_.get();
  }
  // CheckLocalHeader has made sure that header, name, extra field and data lie in the file.
  entry->compressedLeft = sizes.compressedSize;
  entry->uncompressedLeft = sizes.uncompressedSize;
  entry->fetchOffset = sizes.localHeaderOffset + state->prefix + kLocalHeaderSize + localLengths;
  state->openEntry = std::move(entry);
  return UNZIP_OK;
}

std::int32_t CUnzip::CheckLocalHeader(ARCHIVE_STATE* state, std::uint32_t* localLengths, ENTRY_SIZES* resolved) {
  *localLengths = 0;
  state->extractCheck = ExtractCheck::kOk;
  const INTERNAL_FILE_INFO& current = state->currentEntry;
  // Sizes and offset with the values of the ZIP64 extra field where the header
  // saturates them; those of 4 GiB or more refuse the entry.
  ENTRY_SIZES central;
  if (!ResolveCentralSizes(current, state->currentExtra, &central)) {
    return Refuse(state, ExtractCheck::kCentralZip64Values);
  }
  const ByteReader view = View();
  std::uint32_t offset;
  if (!CheckedAdd(central.localHeaderOffset, state->prefix, &offset)) {
    return Refuse(state, ExtractCheck::kLocalHeaderOutsideFile);
  }
  const LOCAL_FILE_HEADER* local = view.RecordAt<LOCAL_FILE_HEADER>(offset);
  if (local == nullptr) return Refuse(state, ExtractCheck::kLocalHeaderOutsideFile);
  const std::uint16_t flags = local->flags.Get();
  const std::uint16_t nameLength = local->fileNameLength.Get();
  const std::uint16_t extraLength = local->extraFieldLength.Get();
  *localLengths = std::uint32_t{nameLength} + extraLength;

  const std::uint16_t centralMethod = current.compressionMethod.Get();
  if (local->signature.Get() != kLocalHeaderSignature) return Refuse(state, ExtractCheck::kLocalSignature);
  if (local->compressionMethod.Get() != centralMethod) return Refuse(state, ExtractCheck::kMethodsDiffer);
  if (centralMethod != kMethodStored && centralMethod != kMethodDeflated) {
    return Refuse(state, ExtractCheck::kUnsupportedMethod);
  }
  // With a data descriptor the local CRC-32 and sizes may be zero; the central ones count.
  // Otherwise both headers' sizes are compared as they resolve: a streaming writer
  // may give them in a local ZIP64 field and plainly in the central header.
  if ((flags & kDataDescriptorFlag) == 0) {
    if (local->crc32.Get() != current.crc32.Get()) return Refuse(state, ExtractCheck::kLocalCrcDiffers);
    // An extra field that passes the end of the file gives no values.
    const std::uint8_t* localExtra = view.At(std::size_t{offset} + kLocalHeaderSize + nameLength, extraLength);
    ENTRY_SIZES sizes;
    if (!ResolveLocalSizes(*local, ByteReader(localExtra, localExtra != nullptr ? extraLength : 0), &sizes)) {
      return Refuse(state, ExtractCheck::kLocalZip64Values);
    }
    if (sizes.compressedSize != central.compressedSize) {
      return Refuse(state, ExtractCheck::kLocalCompressedSizeDiffers);
    }
    if (sizes.uncompressedSize != central.uncompressedSize) {
      return Refuse(state, ExtractCheck::kLocalUncompressedSizeDiffers);
    }
  }
  if (nameLength != current.fileNameLength.Get()) return Refuse(state, ExtractCheck::kLocalNameLengthDiffers);
  // Encrypted data would be handed out as if it were plain.
  if (((flags | current.flags.Get()) & kEncryptedFlag) != 0) return Refuse(state, ExtractCheck::kEncrypted);
  // Name, extra field and data must lie inside the file.
  const std::uint32_t dataOffset = offset + kLocalHeaderSize;  // inside the file, so no overflow
  if (!view.Contains(dataOffset, *localLengths)) return Refuse(state, ExtractCheck::kLocalNamePastEnd);
  if (!view.Contains(std::size_t{dataOffset} + *localLengths, central.compressedSize)) {
    return Refuse(state, ExtractCheck::kDataPastEnd);
  }
  if (resolved != nullptr) *resolved = central;
  return UNZIP_OK;
}

std::int32_t CUnzip::ReadCurrentEntry(ARCHIVE_STATE* state, BYTE* buffer, std::uint32_t length) {
  if (state == nullptr || !state->openEntry) return UNZIP_BAD_STATE;
  ENTRY_READ_STATE& entry = *state->openEntry;
  if (entry.method == kMethodDeflated) return InflateCurrentEntry(&entry, buffer, length);
  if (length == 0 || entry.uncompressedLeft == 0) return 0;

  // A checked copy out of the view: no more than asked for, than the entry has left to
  // deliver, or than its data holds.
  const std::uint32_t count = std::min({length, entry.uncompressedLeft, entry.compressedLeft});
  const std::uint8_t* source = TakeStoredBytes(&entry, count);
  if (source == nullptr) return UNZIP_BAD_HEADER;
  std::memcpy(buffer, source, count);
  entry.runningCrc = UpdateCrc32(entry.runningCrc, buffer, count);
  return static_cast<std::int32_t>(count);
}

const std::uint8_t* CUnzip::TakeStoredBytes(ENTRY_READ_STATE* entry, std::uint32_t count) const {
  const std::uint8_t* source = View().At(entry->fetchOffset, count);
  if (source == nullptr) return nullptr;
  entry->fetchOffset += count;
  entry->compressedLeft -= count;
  entry->uncompressedLeft -= count;
  return source;
}

std::int32_t CUnzip::InflateCurrentEntry(ENTRY_READ_STATE* entry, BYTE* buffer, std::uint32_t length) {
  // Inflated once: what it gave has been delivered.
  if (entry->decompressor == nullptr) return 0;
  // A read of nothing reads nothing, but for an entry declaring no bytes: its stream
  // must hold none, so it is inflated when there is one.
  if (length == 0 && entry->uncompressedLeft != 0) return 0;
  // No compressed bytes at all: an empty entry, as stored archives write it.
  if (entry->compressedLeft == 0 && entry->uncompressedLeft == 0) {
    entry->decompressor = nullptr;
    return 0;
  }
  // The whole entry in one call, straight from the view into the caller's buffer: a
  // buffer that cannot hold all of it gets nothing.
  if (length < entry->uncompressedLeft) return UNZIP_BUF_ERROR;
  const std::uint8_t* source = View().At(entry->fetchOffset, entry->compressedLeft);
  if (source == nullptr) return UNZIP_BAD_HEADER;
  std::size_t consumed = 0, produced = 0;
  const libdeflate_result result = libdeflate_deflate_decompress_ex(
      entry->decompressor, source, entry->compressedLeft, buffer, entry->uncompressedLeft, &consumed, &produced);
  entry->decompressor = nullptr;
  // A stream that would write past the declared size is refused whole: its last
  // match may not have been written, so the bytes before it are not all there.
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return UNZIP_BUF_ERROR;
  // Damaged, or cut off: the stream must end inside the compressed bytes.
  if (result != LIBDEFLATE_SUCCESS) return UNZIP_DATA_ERROR;
  // A stream that ends early delivers what it holds, and the count falls short. The
  // bytes after its end stay unread.
  const auto count = static_cast<std::uint32_t>(produced);
  entry->runningCrc = UpdateCrc32(entry->runningCrc, buffer, count);
  entry->uncompressedLeft -= count;
  entry->fetchOffset += static_cast<std::uint32_t>(consumed);
  entry->compressedLeft -= static_cast<std::uint32_t>(consumed);
  return static_cast<std::int32_t>(count);
}

std::int32_t CUnzip::CloseCurrentEntry(ARCHIVE_STATE* state) {
  if (state == nullptr || !state->openEntry) return UNZIP_BAD_STATE;
  const ENTRY_READ_STATE& entry = *state->openEntry;
  // When bytes are still missing the CRC-32 is not compared.
  const std::int32_t result =
      entry.uncompressedLeft == 0 && entry.runningCrc != entry.expectedCrc ? UNZIP_CRC_ERROR : UNZIP_OK;
  state->openEntry.reset();
  return result;
}

}  // namespace zipgfx
