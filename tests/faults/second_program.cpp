// Another program that tries to use an archive a test holds open:
//   faults_second_program write|truncate|delete|replace PATH
//   faults_second_program read PATH ENTRY SIZE CRC32
//   faults_second_program hold-for-writing PATH READY DONE
// The exit status is 0 when the action succeeded, else the system's error code for
// the refusal (1 when there is none), so that a test can tell why. hold-for-writing
// opens the file for writing, sets the named event READY and keeps the file open
// until the named event DONE is set. Windows only.
#include <windows.h>
#include <zipgfx.h>
#include <zlib.h>

#include <cwchar>
#include <string>

namespace {

DWORD Refused() {
  const DWORD error = GetLastError();
  return error != 0 ? error : 1;
}

// Opens for reading and writing and writes the first byte back unchanged.
DWORD Write(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Refused();
  BYTE first = 0;
  DWORD done = 0;
  BOOL written = ReadFile(file, &first, 1, &done, nullptr) && done == 1 &&
                 SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteFile(file, &first, 1, &done, nullptr);
  const DWORD result = written ? 0 : Refused();
  CloseHandle(file);
  return result;
}

DWORD Truncate(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Refused();
  CloseHandle(file);
  return 0;
}

DWORD Delete(const wchar_t* path) { return DeleteFileW(path) ? 0 : Refused(); }

// Puts a new file in the archive's place, as an updater would.
DWORD Replace(const wchar_t* path) {
  const std::wstring replacement = std::wstring(path) + L".new";
  HANDLE file =
      CreateFileW(replacement.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Refused();
  DWORD done = 0;
  WriteFile(file, "replaced", 8, &done, nullptr);
  CloseHandle(file);
  if (MoveFileExW(replacement.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return 0;
  const DWORD result = Refused();
  DeleteFileW(replacement.c_str());
  return result;
}

// Opens the archive and extracts the entry: 0 when it has the size and CRC-32 given.
DWORD Read(const wchar_t* path, const wchar_t* name, const wchar_t* size, const wchar_t* crc) {
  HZIPARCHIVE archive = OpenZipFile(path);
  if (archive == nullptr) return Refused();
  DWORD extracted = 0;
  BYTE* data = UnzipFile(archive, name, &extracted);
  DWORD result = 2;
  if (data != nullptr && extracted == std::wcstoul(size, nullptr, 10) &&
      crc32(0, data, extracted) == std::wcstoul(crc, nullptr, 16)) {
    result = 0;
  }
  CloseFile(data);
  CloseZipFile(archive);
  return result;
}

DWORD HoldForWriting(const wchar_t* path, const wchar_t* ready, const wchar_t* done) {
  HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
  HANDLE doneEvent = OpenEventW(SYNCHRONIZE, FALSE, done);
  if (readyEvent == nullptr || doneEvent == nullptr) return Refused();
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD result = file != INVALID_HANDLE_VALUE ? 0 : Refused();
  SetEvent(readyEvent);
  if (file != INVALID_HANDLE_VALUE) {
    WaitForSingleObject(doneEvent, 60000);
    CloseHandle(file);
  }
  CloseHandle(readyEvent);
  CloseHandle(doneEvent);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"write") == 0) return static_cast<int>(Write(argv[2]));
  if (argc == 3 && std::wcscmp(argv[1], L"truncate") == 0) return static_cast<int>(Truncate(argv[2]));
  if (argc == 3 && std::wcscmp(argv[1], L"delete") == 0) return static_cast<int>(Delete(argv[2]));
  if (argc == 3 && std::wcscmp(argv[1], L"replace") == 0) return static_cast<int>(Replace(argv[2]));
  if (argc == 6 && std::wcscmp(argv[1], L"read") == 0) {
    return static_cast<int>(Read(argv[2], argv[3], argv[4], argv[5]));
  }
  if (argc == 5 && std::wcscmp(argv[1], L"hold-for-writing") == 0) {
    return static_cast<int>(HoldForWriting(argv[2], argv[3], argv[4]));
  }
  return 87;  // ERROR_INVALID_PARAMETER
}
