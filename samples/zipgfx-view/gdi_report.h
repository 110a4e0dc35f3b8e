// A check for tests, not part of the example: with --report-gdi-objects as the first
// argument the program writes to standard error how many graphics objects it holds at
// start, once everything is loaded, and after its window has closed and everything is
// released, e.g. "gdi objects: start 31" ... "gdi objects: closed 31". Another
// process cannot count them under wine, so the program counts its own, the way the
// library's leak tests do: GetGuiResources where the system answers it, otherwise
// every handle index that GetObjectType accepts.
#pragma once

#include <windows.h>

#include <string>

class GdiReport {
 public:
  explicit GdiReport(bool enabled) : enabled_(enabled) { Count(L"start"); }

  void Count(const wchar_t* moment) const {
    if (!enabled_) return;
    DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count == 0) {
      for (ULONG_PTR index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
    }
    const std::string line = "gdi objects: " + Narrow(moment) + " " + std::to_string(count) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }

 private:
  static std::string Narrow(const wchar_t* ascii) { return std::string(ascii, ascii + wcslen(ascii)); }
  bool enabled_;
};
