// The one owner of the library's handles: GDI objects and device contexts, and the
// file, mapping and view of a mapped archive. Each kind is a Traits type that says
// which value means "none" and how a held one is released.
#pragma once

#include <windows.h>

namespace zipgfx {

// Owns one value of a kind of handle. Traits::Release gives what the system's release
// call returns.
template <typename Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value) : value_(value) {}
  ~UniqueHandle() { Delete(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Value Get() const { return value_; }
  bool IsValid() const { return value_ != Traits::None(); }
  explicit operator bool() const { return IsValid(); }

  // Releases the held value, if any, and holds value instead.
  void Reset(Value value = Traits::None()) {
    Delete();
    value_ = value;
  }
  // Hands the held value over to the caller, and holds none.
  Value Release() {
    const Value value = value_;
    value_ = Traits::None();
    return value;
  }
  // Releases the held value now: the release call's result, FALSE when none was held.
  BOOL Delete() {
    if (!IsValid()) return FALSE;
    const BOOL released = Traits::Release(value_);
    value_ = Traits::None();
    return released;
  }

 private:
  Value value_ = Traits::None();
};

// The Traits of a kind of handle that is null when none is held and is released by
// kRelease (CloseHandle, DeleteDC, DeleteObject...).
template <typename Handle, auto kRelease>
struct ReleasedBy {
  using Value = Handle;
  static Value None() { return nullptr; }
  static BOOL Release(Value value) { return kRelease(value); }
};

}  // namespace zipgfx
