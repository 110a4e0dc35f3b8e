// Runs zipgfx.exe, which sits beside the tests, as a user's shell would: with a
// command line of wide arguments, its standard output and error captured.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace zipgfx_test {

struct ProgramResult {
  DWORD exitCode = 0;
  Bytes out;        // standard output, byte for byte
  std::string err;  // standard error, UTF-8
};

// Runs "zipgfx.exe ARGUMENTS..." and waits for it. A failure to start the program
// fails the calling test.
ProgramResult RunZipgfx(const std::vector<std::wstring>& arguments);

// The same for arguments that are all ASCII or UTF-8.
ProgramResult RunZipgfx(const std::vector<std::string>& arguments);

std::wstring WideOf(const std::string& utf8);
std::string Utf8Of(const std::wstring& wide);
bool FileExists(const std::wstring& path);
Bytes ReadWholeFile(const std::wstring& path);
void RemoveFile(const std::wstring& path);

// A fresh path under tmp/ for a program's output, removed when the object goes.
class OutputPath {
 public:
  explicit OutputPath(const std::string& name);
  ~OutputPath() { RemoveFile(path_); }
  OutputPath(const OutputPath&) = delete;
  OutputPath& operator=(const OutputPath&) = delete;
  const std::wstring& Wide() const { return path_; }
  std::string Narrow() const { return Utf8Of(path_); }

 private:
  std::wstring path_;
};

}  // namespace zipgfx_test
