// An archive handle that closes itself, and extraction into owned bytes.
#pragma once

#include <zipgfx.h>

#include <optional>
#include <string>

#include "support/test_files.h"

namespace zipgfx_test {

// The entry's bytes, or nothing when it does not extract.
inline std::optional<Bytes> ExtractEntry(HZIPARCHIVE archive, const std::string& utf8Name) {
  DWORD size = 0;
  BYTE* buffer = UnzipFile(archive, ToWide(utf8Name).c_str(), &size);
  if (buffer == nullptr) return std::nullopt;
  Bytes bytes(buffer, buffer + size);
  CloseFile(buffer);
  return bytes;
}

class ArchiveHandle {
 public:
  explicit ArchiveHandle(const Wide& path) : handle_(OpenZipFile(path.c_str())) {}
  explicit ArchiveHandle(const TempFile& file) : ArchiveHandle(file.WidePath()) {}
  ~ArchiveHandle() { CloseZipFile(handle_); }
  ArchiveHandle(const ArchiveHandle&) = delete;
  ArchiveHandle& operator=(const ArchiveHandle&) = delete;

  HZIPARCHIVE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != nullptr; }

  std::optional<Bytes> Extract(const std::string& utf8Name) const { return ExtractEntry(handle_, utf8Name); }

 private:
  HZIPARCHIVE handle_;
};

}  // namespace zipgfx_test
