#include "support/child_process.h"

namespace zipgfx_test {

bool StartChildProcess(const wchar_t* program, const std::wstring& commandLine, bool inheritHandles,
                       STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    std::wstring line = commandLine;  // CreateProcessW may write into its command line
    if (CreateProcessW(program, line.data(), nullptr, nullptr, inheritHandles, 0, nullptr, nullptr, startup,
                       process))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
    Sleep(100 * attempt);
  }
}

}  // namespace zipgfx_test
