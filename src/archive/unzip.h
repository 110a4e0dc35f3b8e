// CUnzip: a ZIP archive mapped read-only, its central directory indexed by folded
// entry name, and the extraction of one entry at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "archive/entry_buffer.h"
#include "archive/mapped_file.h"
#include "archive/name_index.h"
#include "archive/unzip_checks.h"
#include "archive/wide_string.h"
#include "archive/zip_records.h"
#include "base/byte_reader.h"

namespace zipgfx {

// Told what the walk of the central directory makes of each header, in the
// directory's order, and of each name it enters: for programs that report on an
// archive. The library itself sets none.
class DirectoryObserver {
 public:
  // header is null when not even its fixed part lies in the file.
  virtual void OnCentralHeader(std::uint32_t offset, const INTERNAL_FILE_INFO* header, IndexCheck check) = 0;
  // A decoded name of header, before the fold, and what it is to its entry; before
  // the header's own call.
  virtual void OnName(const INTERNAL_FILE_INFO* header, const WideString& name, NameIndex::KeyKind kind) = 0;

 protected:
  ~DirectoryObserver() = default;
};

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
  // The name index stays as it is, for destruction to remove.
  virtual void Close();
  // The bytes of the entry whose name folds like name, in a new buffer that the caller
  // releases with delete[]; null on failure. size receives the uncompressed size.
  virtual BYTE* ExtractFile(LPCWSTR name, DWORD* size);
  // The next entry in the name index's order (from the first when restart is non-zero);
  // name receives its folded name, and stays untouched once the iteration has ended. A
  // position of the index without a header ends the iteration. An entry found also by a
  // second reading of its name is visited once, under its name.
  virtual BYTE* ExtractNextFile(WideString* name, DWORD* size, BOOL restart);

  // ExtractFile without a new buffer, for bytes that are read and let go before the
  // next extraction: the same checks, the CRC-32 included, and the same entry left open
  // or closed. A stored entry's bytes are where they lie in the view, valid until
  // Close; a deflated one is inflated into buffer, grown when it must be, and valid
  // until buffer next changes. Empty (null data) when the entry does not extract.
  ByteReader ExtractFileInPlace(LPCWSTR name, EntryBuffer* buffer);

  const NameIndex& GetNameIndex() const { return nameIndex_; }
  const ARCHIVE_STATE& GetArchiveState() const { return state_; }

  // Why the last Open failed (kOk once it succeeded); the walk's skipped headers and the
  // last one's reason; why the last extraction failed. The exports report none of them.
  OpenCheck GetOpenCheck() const { return openCheck_; }
  std::uint32_t GetSkippedHeaderCount() const { return skippedHeaders_; }
  IndexCheck GetLastIndexCheck() const { return lastIndexCheck_; }
  ExtractCheck GetExtractCheck() const { return state_.extractCheck; }
  // Set before Open; null for none.
  void SetDirectoryObserver(DirectoryObserver* observer) { observer_ = observer; }

  // The entry operations, on this archive's own state.
  std::int32_t OpenCurrentEntry(ARCHIVE_STATE* state);
  // Compares the local header with the current entry and reports n + m of the local
  // header; resolved, when given, receives the current entry's sizes and offset with
  // those of its ZIP64 extra field.
  std::int32_t CheckLocalHeader(ARCHIVE_STATE* state, std::uint32_t* localLengths, ENTRY_SIZES* resolved = nullptr);
  // Up to length bytes of the open entry into buffer: the count delivered, or a result
  // code. A stored entry may be read in pieces; a deflated one is inflated whole by
  // the first read, which must take all of it (UNZIP_BUF_ERROR otherwise). A deflated
  // entry declaring 0 bytes is inflated by a read of any length when it has compressed
  // bytes, which must then be a stream of nothing.
  std::int32_t ReadCurrentEntry(ARCHIVE_STATE* state, BYTE* buffer, std::uint32_t length);
  std::int32_t CloseCurrentEntry(ARCHIVE_STATE* state);

 protected:
  // File, mapping and view all present.
  bool IsMapped() const { return file_.IsMapped(); }

 private:
  // Where the search for the end record ended.
  struct EndRecordSearch {
    std::uint32_t position = 0;  // file offset of the record, when found
    bool found = false;
  };

  // The last end record signature in the searched range.
  EndRecordSearch FindEndRecord() const;
  // Takes the directory's place, size and entry count from the end record at position,
  // or from the ZIP64 end record before it, into the archive state, with the prefix;
  // false, with the reason kept, for an archive of several disks, a ZIP64 record that
  // does not hold up, or a directory that would end after the record that follows it.
  bool ReadEndRecord(std::uint32_t position);
  // Walks the central directory that the archive state describes into the name index.
  void IndexDirectory();
  // The stored name lengths of the count central headers from offset, as far as they lie
  // in the file, each at most 259: a decoded key has at most as many units as its name
  // has bytes (names taken from a Unicode Path field may have more, and grow the index
  // as before).
  std::size_t SumNameLengths(std::uint32_t offset, std::uint32_t count) const;
  // Indexes the central header at offset when it is valid; returns 46 + n + m + k, or 0
  // when the header, its name, extra field or comment would reach past the file's end.
  // check receives what became of the header. key is scratch space, kept across the
  // walk so that its storage is allocated once.
  std::uint32_t IndexCentralHeader(std::uint32_t offset, WideString* key, IndexCheck* check);
  // Folds key and enters it for header, which check then says is indexed.
  void InsertKey(WideString* key, const INTERNAL_FILE_INFO* header, NameIndex::KeyKind kind, IndexCheck* check);
  // The header of the entry whose name folds like name, or null; size receives 0.
  const INTERNAL_FILE_INFO* FindEntry(LPCWSTR name, DWORD* size);
  enum class ExtractionStart {
    kOpen,        // the entry is open, and a read can deliver its declared size
    kRefused,     // nothing is open: the entry does not extract
    kFallsShort,  // the entry is open, but its data cannot hold its declared size
  };
  // The steps every extraction begins with: the entry whose central header is header
  // made current and opened, and its sizes measured against each other.
  ExtractionStart StartExtraction(const INTERNAL_FILE_INFO* header);
  // Extracts the entry whose central header is header into a new buffer (steps shared
  // by both lookups).
  BYTE* ExtractEntry(const INTERNAL_FILE_INFO* header, DWORD* size);
  // ReadCurrentEntry of a deflated entry: the whole stream in one call into buffer,
  // which holds length bytes; a count that falls short when the stream ends early.
  std::int32_t InflateCurrentEntry(ENTRY_READ_STATE* entry, BYTE* buffer, std::uint32_t length);
  // The next count bytes of an open stored entry where they lie in the view, taken as
  // delivered (the CRC-32 is the caller's); null, with nothing taken, when the view
  // does not hold them.
  const std::uint8_t* TakeStoredBytes(ENTRY_READ_STATE* entry, std::uint32_t count) const;

  ByteReader View() const { return file_.Bytes(); }

  struct ReleaseDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const;
  };

  // Destroyed in the reverse order: an open entry first, then the view, the mapping
  // and the file, and last the index that points into the view.
  NameIndex nameIndex_;
  MappedFile file_;
  // Made for the first deflated entry and kept until Close: a decompressor holds
  // nothing from one inflate that the next depends on, and making one costs more than
  // inflating a small entry (11.6 KB cleared, the fixed codes' tables built again).
  std::unique_ptr<libdeflate_decompressor, ReleaseDecompressor> decompressor_;
  ARCHIVE_STATE state_{};
  NameIndex::Position iteration_ = NameIndex::kEnd;
  OpenCheck openCheck_ = OpenCheck::kOk;
  IndexCheck lastIndexCheck_ = IndexCheck::kIndexed;
  std::uint32_t skippedHeaders_ = 0;
  DirectoryObserver* observer_ = nullptr;
};

}  // namespace zipgfx
