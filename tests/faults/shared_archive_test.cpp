// An archive that others hold. OpenZipFile asks for read access and shares only
// reading, so an archive that another handle or program has open for writing does not
// open, and while it is open no other program can write, truncate, delete or replace
// it: the bytes an extraction reads cannot change under it. Two programs may read one
// archive at once. The other program is faults_second_program.exe, started as a
// process of its own. Windows only.
#include <gtest/gtest.h>
#include <windows.h>
#include <zipgfx.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/archive_handle.h"
#include "support/child_process.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// Starts the second program with the arguments; null when it cannot be started.
HANDLE StartSecondProgram(const std::vector<std::wstring>& arguments) {
  std::wstring line = L"faults_second_program.exe";
  for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!StartChildProcess(nullptr, line, false, &startup, &process)) {
    ADD_FAILURE() << "cannot start the second program, error " << GetLastError();
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for the second program to end and returns its exit status.
DWORD WaitForSecondProgram(HANDLE process) {
  if (process == nullptr) return 0xFFFFFFFF;
  WaitForSingleObject(process, 60000);
  DWORD status = 0xFFFFFFFF;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return status;
}

DWORD RunSecondProgram(const std::vector<std::wstring>& arguments) {
  return WaitForSecondProgram(StartSecondProgram(arguments));
}

const Bytes& Payload() {
  static const Bytes payload = MakeText(50000, 9);
  return payload;
}

Bytes MakeArchive() { return ZipBuilder().Add("data/payload.txt", Payload(), 8).Build(); }

TEST(ArchiveHeldByOthers, AnArchiveOpenForWritingDoesNotOpen) {
  TempFile file(MakeArchive());
  const Wide path = file.WidePath();
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenZipFile(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(writer);
  // Once the writer is gone the archive opens.
  ArchiveHandle archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.Extract("data/payload.txt"), Payload());
}

TEST(ArchiveHeldByOthers, AnArchiveAnotherProgramHasOpenForWritingDoesNotOpen) {
  TempFile file(MakeArchive());
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  const std::wstring ready = L"zipgfx-faults-ready-" + id, done = L"zipgfx-faults-done-" + id;
  HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
  HANDLE doneEvent = CreateEventW(nullptr, TRUE, FALSE, done.c_str());
  ASSERT_NE(readyEvent, nullptr);
  ASSERT_NE(doneEvent, nullptr);
  HANDLE writer = StartSecondProgram({L"hold-for-writing", file.WidePath(), ready, done});
  ASSERT_EQ(WaitForSingleObject(readyEvent, 60000), WAIT_OBJECT_0);
  HZIPARCHIVE opened = OpenZipFile(file.WidePath().c_str());
  EXPECT_EQ(opened, nullptr) << "opened while another program writes it";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseZipFile(opened);
  SetEvent(doneEvent);
  EXPECT_EQ(WaitForSecondProgram(writer), 0u) << "the second program could not open the archive for writing";
  CloseHandle(readyEvent);
  CloseHandle(doneEvent);
  ArchiveHandle archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.Extract("data/payload.txt"), Payload());
}

TEST(ArchiveHeldByOthers, AnotherProgramCannotChangeAnOpenArchive) {
  const Bytes bytes = MakeArchive();
  TempFile file(bytes);
  const std::wstring path = file.WidePath();
  const char* const kActions[] = {"write", "truncate", "delete", "replace"};
  {
    ArchiveHandle archive(file);
    ASSERT_TRUE(archive.IsOpen());
    for (const char* action : kActions) {
      const DWORD status = RunSecondProgram({ToWide(action), path});
      // Refused for sharing (or, for a mapped file, for access).
      EXPECT_TRUE(status == ERROR_SHARING_VIOLATION || status == ERROR_ACCESS_DENIED)
          << action << " while the archive is open: exit status " << status;
      std::printf("  %-8s while the archive is open: refused with error %lu\n", action,
                  static_cast<unsigned long>(status));
    }
    EXPECT_EQ(ReadFileBytes(file.Path()), bytes) << "the archive changed under the reader";
    EXPECT_EQ(archive.Extract("data/payload.txt"), Payload());
  }
  // Closed, it can be changed: the refusals came from the open archive.
  EXPECT_EQ(RunSecondProgram({L"write", path}), 0u);
  EXPECT_EQ(RunSecondProgram({L"replace", path}), 0u);
  EXPECT_EQ(ReadFileBytes(file.Path()), BytesOf("replaced"));
  EXPECT_EQ(RunSecondProgram({L"truncate", path}), 0u);
  EXPECT_EQ(RunSecondProgram({L"delete", path}), 0u);
}

TEST(ArchiveHeldByOthers, TwoProgramsReadOneArchiveAtOnce) {
  TempFile file(MakeArchive());
  ArchiveHandle archive(file);
  ASSERT_TRUE(archive.IsOpen());
  EXPECT_EQ(archive.Extract("data/payload.txt"), Payload());
  wchar_t crc[16];
  wsprintfW(crc, L"%08lx", static_cast<unsigned long>(Crc32Of(Payload())));
  // The second program opens and extracts while this one holds the archive open.
  EXPECT_EQ(RunSecondProgram({L"read", file.WidePath(), L"data/payload.txt", std::to_wstring(Payload().size()), crc}),
            0u);
  EXPECT_EQ(archive.Extract("data/payload.txt"), Payload());
}

}  // namespace
