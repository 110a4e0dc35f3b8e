// The number of graphics objects this process holds, for leak checks. GetGuiResources
// answers where the system implements it; wine reports 0 for it, and there the count
// comes from asking GetObjectType about every handle index, which wine accepts without
// the handle's upper half. Windows only.
#pragma once

#include <windows.h>

namespace zipgfx_test {

inline DWORD CountGdiObjects() {
  const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported != 0) return reported;
  DWORD count = 0;
  for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
  }
  return count;
}

}  // namespace zipgfx_test
