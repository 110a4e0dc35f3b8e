// zipgfx.exe's check against the exports themselves, on every archive the check is
// held to: each verdict it prints (the archive opens, UnzipFile hands an entry out,
// each path of UnzipBitmap makes a bitmap) is what the exports do when this test
// asks them; every refusal has a reason the library names; the reasons are those
// the tables expect; and the DLL never disagrees with the library's code in the
// program.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <string>
#include <vector>

#include "support/json_value.h"
#include "tools/check_fixtures.h"
#include "tools/program_runner.h"

namespace {

using namespace zipgfx_test;

bool ExportHandsOut(HZIPARCHIVE archive, const std::wstring& name) {
  DWORD size = 0;
  BYTE* buffer = UnzipFile(archive, name.c_str(), &size);
  CloseFile(buffer);
  return buffer != nullptr;
}

bool ExportMakesBitmap(HZIPARCHIVE archive, const std::wstring& name, BOOL convert) {
  LONG width = 0, height = 0;
  HBITMAP bitmap = UnzipBitmap(archive, name.c_str(), &width, &height, convert);
  if (bitmap != nullptr) CloseBitmap(bitmap);
  return bitmap != nullptr;
}

void ExpectNamedReason(const JsonValue& object, const std::string& what) {
  EXPECT_EQ(object["reason"].kind, JsonValue::Kind::kString) << what;
  EXPECT_NE(object["reason"].text, "unknown") << what;
  EXPECT_FALSE(object["description"].text.empty()) << what;
}

void ExpectNoDisagreement(const JsonValue& object, const std::string& what) {
  for (const JsonValue& warning : object["warnings"].items) EXPECT_NE(warning["name"].text, "dll-disagrees") << what;
}

// The table's expectations of an entry, where it has them.
void ExpectTableReasons(const CheckedEntry& expected, const JsonValue& entry, const std::string& what) {
  EXPECT_EQ(entry["handed_out"].boolean, expected.reason.empty()) << what;
  if (!expected.reason.empty()) {
    EXPECT_EQ(entry["reason"].text, expected.reason) << what;
  }
  const std::optional<std::string>* paths[] = {&expected.converted, &expected.raw};
  const char* names[] = {"converted", "raw"};
  for (int i = 0; i < 2; ++i) {
    if (!*paths[i]) continue;
    // An entry that does not begin with "BM" is no BMP to the check.
    if (**paths[i] == "no-signature") {
      EXPECT_TRUE(entry["bitmap"].IsNull()) << what;
      continue;
    }
    const JsonValue& path = entry["bitmap"][names[i]];
    EXPECT_EQ(path["made"].boolean, (*paths[i])->empty()) << what << ", " << names[i];
    if (!(*paths[i])->empty()) {
      EXPECT_EQ(path["reason"].text, **paths[i]) << what << ", " << names[i];
    }
  }
}

TEST(CheckHonesty, EveryVerdictIsWhatTheExportsDoAndEveryRefusalHasItsReason) {
  const std::vector<CheckFixture> fixtures = CheckFixtures("tmp/check-honesty");
  WriteCheckFixtures(fixtures);
  for (const CheckFixture& fixture : fixtures) {
    const ProgramResult result = RunZipgfx(std::vector<std::string>{"check", "--json", fixture.path});
    JsonValue report;
    std::string error;
    ASSERT_TRUE(ParseJson(std::string(result.out.begin(), result.out.end()), &report, &error))
        << fixture.path << ": " << error << "\n"
        << result.err;
    ASSERT_FALSE(report.items.empty()) << fixture.path;
    const JsonValue& archiveObject = report.items[0];
    const std::wstring path = WideOf(fixture.path);
    HZIPARCHIVE archive = OpenZipFile(path.c_str());
    EXPECT_EQ(archiveObject["opens"].boolean, archive != nullptr) << fixture.path;
    ExpectNoDisagreement(archiveObject, fixture.path);
    if (!archiveObject["opens"].boolean) ExpectNamedReason(archiveObject, fixture.path);
    EXPECT_EQ(archiveObject["reason"].text, fixture.archiveReason) << fixture.path;

    bool allHandedOut = archiveObject["opens"].boolean;
    bool skippedAsExpected = fixture.skippedReason.empty();
    for (std::size_t i = 1; i < report.items.size(); ++i) {
      const JsonValue& entry = report.items[i];
      const std::string what = fixture.path + ", entry " + std::to_string(i - 1) + " " + entry["name"].text;
      ExpectNoDisagreement(entry, what);
      const bool handedOut = entry["handed_out"].boolean;
      if (!handedOut) ExpectNamedReason(entry, what);
      if (!entry["indexed"].boolean && entry["reason"].text == fixture.skippedReason) skippedAsExpected = true;
      const JsonValue& bitmap = entry["bitmap"];
      allHandedOut = allHandedOut && handedOut && (bitmap.IsNull() || bitmap["converted"]["made"].boolean);
      const auto expected = fixture.entries.find(entry["name"].text);
      if (expected != fixture.entries.end()) ExpectTableReasons(expected->second, entry, what);
      // The exports, asked by a name that finds the entry.
      if (archive == nullptr || entry["found_under"].items.empty()) continue;
      const std::wstring name = WideOf(entry["found_under"].items[0].text);
      EXPECT_EQ(ExportHandsOut(archive, name), handedOut) << what;
      if (bitmap.IsNull()) continue;
      for (const char* pathName : {"converted", "raw"}) {
        const bool made = bitmap[pathName]["made"].boolean;
        if (!made) ExpectNamedReason(bitmap[pathName], what + ", " + pathName);
        EXPECT_EQ(ExportMakesBitmap(archive, name, std::string(pathName) == "converted"), made)
            << what << ", " << pathName;
      }
    }
    EXPECT_TRUE(skippedAsExpected) << fixture.path << ": no header skipped for " << fixture.skippedReason;
    EXPECT_EQ(result.exitCode, allHandedOut ? 0u : 1u) << fixture.path;
    CloseZipFile(archive);
  }
}

}  // namespace
