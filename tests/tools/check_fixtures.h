// The archives the check command is held to: every committed fixture archive, every
// lying archive of the table with each method, and archives of the BMP tables'
// entries; each with the reasons its table expects. Shared by the test that compares
// zipgfx.exe's verdicts with the exports and the one that compares the native
// program's output with zipgfx.exe's.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace zipgfx_test {

// What a table expects of one entry: the reason UnzipFile refuses it for (empty
// when it is handed out), and of each path of UnzipBitmap where the table says.
struct CheckedEntry {
  std::string reason;
  std::optional<std::string> converted;  // empty when the path makes a bitmap
  std::optional<std::string> raw;
};

struct CheckFixture {
  std::string path;            // relative to the tests' folder
  std::optional<Bytes> bytes;  // what to write there; none for a committed fixture
  // The reasons the table expects: of the archive (empty when it opens), of a
  // central header the walk skips, and of entries by name.
  std::string archiveReason;
  std::string skippedReason;
  std::map<std::string, CheckedEntry> entries;
};

// The archives made in the test are put in folder (relative to the tests' folder),
// one of its own for each test: ctest runs the tests at once, and under wine a file
// that one test has open cannot be written again by another.
std::vector<CheckFixture> CheckFixtures(const std::string& folder);

// Writes the fixtures that have bytes.
void WriteCheckFixtures(const std::vector<CheckFixture>& fixtures);

}  // namespace zipgfx_test
