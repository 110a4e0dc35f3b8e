// Starting a second program from a test, under wine like every Windows test, and
// capturing what it writes.
#pragma once

#include <windows.h>

#include <string>

#include "support/little_endian.h"

namespace zipgfx_test {

// Owns a kernel handle; null and INVALID_HANDLE_VALUE both mean none.
class KernelHandle {
 public:
  explicit KernelHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~KernelHandle() { Reset(); }
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle = nullptr) {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// CreateProcessW with the current folder and environment. Wine, when the machine
// is loaded, now and then reports ERROR_INTERNAL_ERROR: the new process ended
// inside wine's start-up before any of the program's code ran. Only that failure
// is tried again, a few times; any other is returned at once, with GetLastError
// set as CreateProcessW set it.
bool StartChildProcess(const wchar_t* program, const std::wstring& commandLine, bool inheritHandles,
                       STARTUPINFOW* startup, PROCESS_INFORMATION* process);

// A new temporary file under tmp/ that a child may inherit as a standard handle; it
// goes when its last handle is closed. INVALID_HANDLE_VALUE when it cannot be made.
HANDLE CreateCaptureFile(const std::wstring& tag);

// All the bytes of an open file, read from its start; nothing for an invalid handle.
Bytes ReadFromStart(HANDLE file);

}  // namespace zipgfx_test
