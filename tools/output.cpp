/*
 * Carries text and bytes to the standard streams and to files. The text functions go through
 * PrintTo, which chooses between the console and UTF-8 bytes; raw bytes, redirected text and files
 * all end in WriteAll. Printing fails silently, while the two byte writers return a bool.
 */
#include "output.h"

#include <windows.h>

namespace zipgfx::tool {
namespace {

// WriteFile takes at most a DWORD at a time; pipes may also take less than asked.
bool WriteAll(HANDLE handle, const std::uint8_t* data, std::size_t size) {
  // With size 0 the loop is skipped and the result is true. A write that succeeds with 0 bytes
  // counts as failure, or the loop would never end.
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

void PrintTo(DWORD stream, const std::wstring& text) {
  const HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a pipe or file falls through to the UTF-8
  // path.
  if (GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string utf8 = ToUtf8(text);
  WriteAll(handle, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
}

std::wstring SystemMessage(DWORD code) { return L"error " + std::to_wstring(code); }

}  // namespace

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminating null is
  // counted: L"é" gives 2.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(length > 0 ? length : 0, '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
  }
  return utf8;
}

void PrintOut(const std::wstring& text) { PrintTo(STD_OUTPUT_HANDLE, text); }
void PrintError(const std::wstring& text) { PrintTo(STD_ERROR_HANDLE, text); }

bool WriteStandardOutput(const std::uint8_t* data, std::size_t size) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  return WriteAll(handle, data, size);
}

bool WriteWholeFile(const std::wstring& path, const Bytes& bytes, std::wstring* error) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = L"cannot create " + path + L" (" + SystemMessage(GetLastError()) + L")";
    return false;
  }
  const bool written = WriteAll(file, bytes.data(), bytes.size());
  // Saved before CloseHandle and DeleteFileW, which can change the last error.
  const DWORD writeError = GetLastError();
  const bool closed = CloseHandle(file) != 0;
  if (!written || !closed) {
    // The file was opened with share mode 0, so it can be deleted only after the close.
    DeleteFileW(path.c_str());
    *error = L"cannot write " + path + L" (" + SystemMessage(written ? GetLastError() : writeError) + L")";
    return false;
  }
  return true;
}

}  // namespace zipgfx::tool
