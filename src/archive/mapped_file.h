// A whole file mapped read-only: owners of the file handle, its mapping and the view,
// each released in one place, and the three acquired together.
#pragma once

#include <windows.h>

#include <cstdint>

#include "archive/unzip_checks.h"
#include "base/byte_reader.h"

namespace zipgfx {

// Owns one value of a kind of handle; Traits says which value means "none" and how a
// held one is released.
template <typename Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value) : value_(value) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Value Get() const { return value_; }
  bool IsValid() const { return value_ != Traits::None(); }
  // Releases the held value, if any, and holds value instead.
  void Reset(Value value = Traits::None()) {
    if (IsValid()) Traits::Release(value_);
    value_ = value;
  }

 private:
  Value value_ = Traits::None();
};

struct FileHandleTraits {
  using Value = HANDLE;
  static Value None() { return INVALID_HANDLE_VALUE; }
  static void Release(Value file) { CloseHandle(file); }
};

struct MappingHandleTraits {
  using Value = HANDLE;
  static Value None() { return nullptr; }
  static void Release(Value mapping) { CloseHandle(mapping); }
};

struct ViewTraits {
  using Value = const BYTE*;
  static Value None() { return nullptr; }
  static void Release(Value view) { UnmapViewOfFile(view); }
};

using FileHandle = UniqueHandle<FileHandleTraits>;
using MappingHandle = UniqueHandle<MappingHandleTraits>;
using MappedView = UniqueHandle<ViewTraits>;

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
