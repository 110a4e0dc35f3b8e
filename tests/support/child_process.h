// Starting a second program from a test, under wine like every Windows test.
#pragma once

#include <windows.h>

#include <string>

namespace zipgfx_test {

// CreateProcessW with the current folder and environment. Wine, when the machine
// is loaded, now and then reports ERROR_INTERNAL_ERROR: the new process ended
// inside wine's start-up before any of the program's code ran. Only that failure
// is tried again, a few times; any other is returned at once, with GetLastError
// set as CreateProcessW set it.
bool StartChildProcess(const wchar_t* program, const std::wstring& commandLine, bool inheritHandles,
                       STARTUPINFOW* startup, PROCESS_INFORMATION* process);

}  // namespace zipgfx_test
