// CUnzip: a ZIP archive mapped read-only, its central directory indexed by folded
// entry name, and the extraction of one entry at a time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "archive/byte_reader.h"
#include "archive/name_index.h"
#include "archive/wide_string.h"
#include "archive/zip_records.h"

namespace zipgfx {

class CUnzip {
 public:
  CUnzip();
  virtual ~CUnzip();

  CUnzip(const CUnzip&) = delete;
  CUnzip& operator=(const CUnzip&) = delete;

  // Maps the archive at path and indexes its central directory. Called once, on a
  // newly constructed object; 1 on success, 0 with nothing left open otherwise.
  virtual BOOL Open(LPCWSTR path);
  // Releases an open entry, the view, the mapping and the file; again does nothing.
  virtual void Close();
  // The bytes of the entry whose name folds like name, in a new buffer that the caller
  // releases with delete[]; null on failure. size receives the uncompressed size.
  virtual BYTE* ExtractFile(LPCWSTR name, DWORD* size);
  // The next entry in the name index's order (from the first when restart is non-zero);
  // name receives its folded name, and stays untouched once the iteration has ended.
  virtual BYTE* ExtractNextFile(WideString* name, DWORD* size, BOOL restart);

  const NameIndex& GetNameIndex() const { return nameIndex_; }
  const ARCHIVE_STATE& GetArchiveState() const { return state_; }

  // The entry operations, on this archive's own state.
  std::int32_t OpenCurrentEntry(ARCHIVE_STATE* state);
  std::int32_t CheckLocalHeader(ARCHIVE_STATE* state, std::uint32_t* localLengths);
  std::int32_t ReadCurrentEntry(ARCHIVE_STATE* state, BYTE* buffer, std::uint32_t length);
  std::int32_t CloseCurrentEntry(ARCHIVE_STATE* state);

 protected:
  // File, mapping and view all present.
  bool IsMapped() const;

 private:
  static constexpr std::int32_t kNoEndRecord = -1;

  // File offset of the last end record signature in the searched range, or kNoEndRecord.
  std::int32_t FindEndRecord() const;
  // The stored name lengths of the count central headers from offset, as far as they lie
  // in the file, each at most 259: a decoded key has at most as many units as its name
  // has bytes (names taken from a Unicode Path field may have more, and grow the index
  // as before).
  std::size_t SumNameLengths(std::uint32_t offset, std::uint32_t count) const;
  // Indexes the central header at offset when it is valid; returns 46 + n + m + k, or 0
  // when the header, its name, extra field or comment would reach past the file's end.
  // key is scratch space, kept across the walk so that its storage is allocated once.
  std::uint32_t IndexCentralHeader(std::uint32_t offset, WideString* key);
  // Extracts the entry whose central header is header (steps shared by both lookups).
  BYTE* ExtractEntry(const INTERNAL_FILE_INFO* header, DWORD* size);
  void ReleaseFileHandles();

  ByteReader View() const { return ByteReader(view_, fileSize_); }

  NameIndex nameIndex_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const BYTE* view_ = nullptr;
  DWORD fileSize_ = 0;
  ARCHIVE_STATE state_{};
  std::int32_t endRecordPosition_ = kNoEndRecord;
  NameIndex::Position iteration_ = NameIndex::kEnd;
};

}  // namespace zipgfx
