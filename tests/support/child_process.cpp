/*
 * Starts child processes and captures their output through a file: a caller can hand the handle
 * from CreateCaptureFile to the child, then collect the bytes with ReadFromStart.
 */
#include "support/child_process.h"

#include <cstdint>

namespace zipgfx_test {

bool StartChildProcess(const wchar_t* program, const std::wstring& commandLine, bool inheritHandles,
                       STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    std::wstring line = commandLine;  // CreateProcessW may write into its command line
    if (CreateProcessW(program, line.data(), nullptr, nullptr, inheritHandles, 0, nullptr, nullptr, startup, process))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
    // Waits 100, 200, then 300 ms, so four failed attempts sleep 600 ms in all.
    Sleep(100 * attempt);
  }
}

HANDLE CreateCaptureFile(const std::wstring& tag) {
  static unsigned counter = 0;
  // The process id separates programs running at once, the counter separates calls within one.
  const std::wstring path = L"tmp\\capture-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++) + L"-" + tag + L".txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

Bytes ReadFromStart(HANDLE file) {
  Bytes bytes;
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return bytes;
  // Inherited copies of the handle share this file position, so a child still writing through one
  // is affected by the move.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::uint8_t chunk[65536];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
    bytes.insert(bytes.end(), chunk, chunk + read);
  return bytes;
}

}  // namespace zipgfx_test
