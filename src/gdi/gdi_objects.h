// Small owners for the graphics objects a call creates: a memory device context,
// a bitmap or region, and a selection. Destroyed in reverse order of creation, a
// selection puts the previous object back before the object it selected is deleted.
#pragma once

#include <windows.h>

namespace zipgfx {

class MemoryDC {
 public:
  explicit MemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDC() { Delete(); }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

  // Deletes the context now; the result of DeleteDC, FALSE when there was none.
  BOOL Delete() {
    if (dc_ == nullptr) return FALSE;
    const BOOL deleted = DeleteDC(dc_);
    dc_ = nullptr;
    return deleted;
  }

 private:
  HDC dc_;
};

// Owns a bitmap, region or other object released with DeleteObject.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  ~GdiObject() { Delete(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(Handle handle) {
    Delete();
    handle_ = handle;
  }
  // Hands the object over to the caller.
  Handle Release() {
    Handle handle = handle_;
    handle_ = nullptr;
    return handle;
  }

  // Deletes the object now; the result of DeleteObject, FALSE when there was none.
  BOOL Delete() {
    if (handle_ == nullptr) return FALSE;
    const BOOL deleted = DeleteObject(handle_);
    handle_ = nullptr;
    return deleted;
  }

 private:
  Handle handle_ = nullptr;
};

// Selects an object into a device context and puts the previous one back.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { Restore(); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // False when the object could not be selected (a null or invalid handle, or a
  // bitmap whose format the context cannot take).
  bool Succeeded() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

  void Restore() {
    if (Succeeded()) SelectObject(dc_, previous_);
    previous_ = nullptr;
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace zipgfx
