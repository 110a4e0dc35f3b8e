// Files for tests: fixture paths, temporary files, and wide strings for the exports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/little_endian.h"

namespace zipgfx_test {

using Wide = std::basic_string<WCHAR>;

// UTF-8 to the UTF-16 string the exports take.
Wide ToWide(const std::string& utf8);

// A committed fixture, by its name inside tests/fixtures.
std::string FixturePath(const std::string& name);
Bytes ReadFileBytes(const std::string& path);
Bytes BytesOf(const std::string& text);
// Where two byte strings first differ, for failure messages; "same bytes" if nowhere.
std::string FirstDifference(const Bytes& actual, const Bytes& expected);

// A file with the given bytes under tmp/, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const Bytes& bytes, const std::string& suffix = ".zip");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return path_; }
  Wide WidePath() const { return ToWide(path_); }

 private:
  std::string path_;
};

}  // namespace zipgfx_test
