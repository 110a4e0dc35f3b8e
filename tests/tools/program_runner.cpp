/*
 * Starts zipgfx.exe as a child process and hands back its exit code and everything it wrote. UTF-8
 * arguments are widened first, then quoted into one command line that the child splits into the
 * same arguments again. Standard output and error go to capture files, which are read only after
 * the child has ended. The small file helpers beside it let tests read and delete what the program
 * leaves behind.
 */
#include "tools/program_runner.h"

#include <gtest/gtest.h>

#include "support/child_process.h"

namespace zipgfx_test {
namespace {

// The quoting that CommandLineToArgvW and the C runtime undo: backslashes are
// literal except before a quote, where they are doubled.
void AppendQuoted(std::wstring* line, const std::wstring& argument) {
  // An empty argument needs its pair of quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += argument;
    return;
  }
  *line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A run of n backslashes becomes 2n + 1 before a quote, the extra one escaping the quote
    // itself: a\"b is written as a\\\"b. Before any other character the run is unchanged.
    line->append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, L'\\');
  *line += L'"';
}

}  // namespace

std::wstring WideOf(const std::string& utf8) {
  const Wide wide = ToWide(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Utf8Of(const std::wstring& wide) {
  // WideCharToMultiByte treats a length of zero as an error, so empty text is answered here.
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Bytes ReadWholeFile(const std::wstring& path) {
  KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  // A file that cannot be opened looks the same as an empty one; use FileExists where the
  // difference matters.
  if (!file.Valid()) return {};
  return ReadFromStart(file.Get());
}

void RemoveFile(const std::wstring& path) { DeleteFileW(path.c_str()); }

OutputPath::OutputPath(const std::string& name) : path_(L"tmp\\" + WideOf(name)) { RemoveFile(path_); }

ProgramResult RunZipgfx(const std::vector<std::wstring>& arguments) {
  ProgramResult result;
  wchar_t program[MAX_PATH];
  if (GetFullPathNameW(L"zipgfx.exe", MAX_PATH, program, nullptr) == 0) {
    // The exit code is still 0 on the early returns, so it is the recorded failure that keeps a
    // run that never happened from passing.
    ADD_FAILURE() << "no full path for zipgfx.exe";
    return result;
  }
  std::wstring line;
  AppendQuoted(&line, program);
  for (const std::wstring& argument : arguments) {
    line += L' ';
    AppendQuoted(&line, argument);
  }

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Standard input is the null device, so a child that reads it gets end of file instead of
  // waiting for the console.
  KernelHandle input(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  KernelHandle out(CreateCaptureFile(L"out"));
  KernelHandle err(CreateCaptureFile(L"err"));
  if (!out.Valid() || !err.Valid()) {
    ADD_FAILURE() << "cannot make the capture files: " << GetLastError();
    return result;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.Get();
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  PROCESS_INFORMATION process{};
  if (!StartChildProcess(program, line, true, &startup, &process)) {
    ADD_FAILURE() << "cannot start zipgfx.exe: " << GetLastError();
    return result;
  }
  KernelHandle processHandle(process.hProcess);
  KernelHandle threadHandle(process.hThread);
  // The exit code is final and the captures complete only after this wait. It has no time limit,
  // so a hanging child hangs the test.
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  result.out = ReadFromStart(out.Get());
  const Bytes err8 = ReadFromStart(err.Get());
  result.err.assign(err8.begin(), err8.end());
  return result;
}

ProgramResult RunZipgfx(const std::vector<std::string>& arguments) {
  std::vector<std::wstring> wide;
  for (const std::string& argument : arguments) wide.push_back(WideOf(argument));
  return RunZipgfx(wide);
}

}  // namespace zipgfx_test
