// An archive that others hold. OpenZipFile asks for read access and shares only
// reading, so an archive someone has open for writing does not open, and while it is
// open no other program can write, truncate, delete or replace it: the bytes an
// extraction reads cannot change under it. Two programs may read one archive at once.
// The other program is faults_second_program.exe, started as a process of its own.
// Windows only.
#include <gtest/gtest.h>
#include <windows.h>
#include <zipgfx.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/archive_handle.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// Runs the second program with the arguments and returns its exit status.
DWORD RunSecondProgram(const std::vector<std::wstring>& arguments) {
  std::wstring line = L"faults_second_program.exe";
  for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start the second program, error " << GetLastError();
    return 0xFFFFFFFF;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

std::wstring ToStd(const Wide& wide) { return std::wstring(wide.begin(), wide.end()); }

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

TEST(ArchiveHeldByOthers, AnotherProgramCannotChangeAnOpenArchive) {
  const Bytes bytes = MakeArchive();
  TempFile file(bytes);
  const std::wstring path = ToStd(file.WidePath());
  const char* const kActions[] = {"write", "truncate", "delete", "replace"};
  {
    ArchiveHandle archive(file);
    ASSERT_TRUE(archive.IsOpen());
    for (const char* action : kActions) {
      const DWORD status = RunSecondProgram({ToStd(ToWide(action)), path});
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
  EXPECT_EQ(RunSecondProgram({L"read", ToStd(file.WidePath()), L"data/payload.txt",
                              std::to_wstring(Payload().size()), crc}),
            0u);
  EXPECT_EQ(archive.Extract("data/payload.txt"), Payload());
}

}  // namespace
