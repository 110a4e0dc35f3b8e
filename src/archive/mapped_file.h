// A whole file mapped read-only: the file handle, its mapping and the view, each kept
// by the library's one owner (gdi/unique_handle.h), and the three acquired together.
#pragma once

#include <windows.h>

#include <cstdint>

#include "archive/unzip_checks.h"
#include "base/byte_reader.h"
#include "gdi/unique_handle.h"

namespace zipgfx {

struct FileHandleTraits {
  using Value = HANDLE;
  static Value None() { return INVALID_HANDLE_VALUE; }
  static BOOL Release(Value file) { return CloseHandle(file); }
};

using FileHandle = UniqueHandle<FileHandleTraits>;
using MappingHandle = UniqueHandle<ReleasedBy<HANDLE, CloseHandle>>;
using MappedView = UniqueHandle<ReleasedBy<const BYTE*, UnmapViewOfFile>>;

class MappedFile {
 public:
  // Opens the file at path and maps all of it read-only, with the random-access hint.
  // kOk, or with nothing held why not: it cannot be opened or mapped (a 32-bit process
  // may lack the address space for a large view), is empty, or has 4 GiB or more
  // (which the format's 32-bit offsets cannot address).
  OpenCheck Map(LPCWSTR path);
  // Unmaps the view, then closes the mapping and the file; again does nothing.
  void Reset();

  bool IsMapped() const { return file_.IsValid() && mapping_.IsValid() && view_.IsValid(); }
  // The mapped bytes; none once reset.
  ByteReader Bytes() const { return ByteReader(view_.Get(), view_.IsValid() ? size_ : 0); }

 private:
  // Declared in the order of acquisition, so that destruction releases the view first.
  FileHandle file_;
  MappingHandle mapping_;
  MappedView view_;
  DWORD size_ = 0;
};

}  // namespace zipgfx
