// Small owners for the graphics objects a call creates: a memory device context,
// a bitmap or region, and a selection. Destroyed in reverse order of creation, a
// selection puts the previous object back before the object it selected is deleted.
#pragma once

#include <windows.h>

#include "gdi/unique_handle.h"

namespace zipgfx {

// A memory device context compatible with another one.
class MemoryDC : public UniqueHandle<ReleasedBy<HDC, DeleteDC>> {
 public:
  explicit MemoryDC(HDC compatibleWith) : UniqueHandle(CreateCompatibleDC(compatibleWith)) {}
};

// A bitmap, region or other object released with DeleteObject.
template <typename Handle>
using GdiObject = UniqueHandle<ReleasedBy<Handle, DeleteObject>>;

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
