/*
 * Gathers the archives for the check tests with the verdicts expected of them. Committed archives
 * are found on disk; the others are built in memory from the tables of lying archives and BMPs,
 * whose check codes become the reason names the program prints. CheckFixtures writes none of them
 * itself, so WriteCheckFixtures has to run before a program is given their paths.
 */
#include "tools/check_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "archive/lying_archives.h"
#include "bmp/layout_bmps.h"
#include "bmp/lying_bmps.h"
#include "support/zip_builder.h"

namespace zipgfx_test {
namespace {

// Empty for kOk, because an empty reason in CheckedEntry stands for success.
std::string NameOf(zipgfx::BmpCheck check) { return check == zipgfx::BmpCheck::kOk ? "" : zipgfx::TextOf(check).name; }

// Pads to three digits, so entry 7 becomes entry-007.bmp and names sort in table order up to 999.
std::string Numbered(const std::string& stem, std::size_t number, const char* suffix) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03zu", number);
  return stem + std::string(digits) + suffix;
}

// One archive of a BMP table's entries, each under a numbered name.
struct BmpArchive {
  BmpArchive(const std::string& folder, const char* name)
      : fixture{folder + "/" + name + ".zip", Bytes(), "", "", {}} {}
  void Add(const Bytes& entry, const CheckedEntry& expected) {
    // The number is the count of entries so far, so the name is made before the map grows: 000
    // first, then 001.
    const std::string name = Numbered("entry-", fixture.entries.size(), ".bmp");
    builder.Add(name, entry, 8);
    fixture.entries[name] = expected;
  }
  CheckFixture Done() {
    fixture.bytes = builder.Build();
    return fixture;
  }
  ZipBuilder builder;
  CheckFixture fixture;
};

void AddLyingArchives(const std::string& folder, std::vector<CheckFixture>* fixtures) {
  std::size_t number = 0;
  for (const LyingArchive& lying : LyingArchives()) {
    CheckFixture fixture{
        Numbered(folder + "/lying-archive-", number++, lying.method == 8 ? "-deflated.zip" : "-stored.zip"),
        lying.bytes,
        "",
        "",
        {}};
    const Refusal& why = lying.why;
    // Taken in order, only the first check that refuses gives a reason to expect. A kNotFound at
    // the last one leaves the victim without an expectation.
    if (why.open != zipgfx::OpenCheck::kOk) {
      fixture.archiveReason = zipgfx::TextOf(why.open).name;
    } else if (why.index != zipgfx::IndexCheck::kIndexed) {
      fixture.skippedReason = zipgfx::TextOf(why.index).name;
    } else if (why.extract != zipgfx::ExtractCheck::kNotFound) {
      fixture.entries[kVictimName].reason =
          why.extract == zipgfx::ExtractCheck::kOk ? "" : zipgfx::TextOf(why.extract).name;
    }
    // A default CheckedEntry demands that the good entry is handed out and says nothing of its
    // bitmaps.
    if (why.open == zipgfx::OpenCheck::kOk && lying.row->goodExtracts) fixture.entries[kGoodName] = CheckedEntry();
    fixtures->push_back(std::move(fixture));
  }
}

void AddBmpTables(const std::string& folder, std::vector<CheckFixture>* fixtures) {
  BmpArchive lying(folder, "lying-bmps");
  for (const LyingBmp& c : LyingBmps()) {
    // A row speaks for one path and the other stays unset. Unset is not the same as empty: an
    // unset path goes unchecked, an empty one must make a bitmap.
    CheckedEntry expected;
    (c.raw ? expected.raw : expected.converted) = NameOf(c.reason);
    lying.Add(c.entry, expected);
  }
  fixtures->push_back(lying.Done());

  BmpArchive layouts(folder, "layout-bmps");
  // Each layout must convert; one with no raw pixels in the table must be refused on the raw path.
  for (const LayoutBmp& c : LayoutBmps()) layouts.Add(c.entry, {"", "", c.raw.empty() ? "not-handed-over" : ""});
  fixtures->push_back(layouts.Done());

  BmpArchive lyingLayouts(folder, "lying-layout-bmps");
  for (const LyingLayoutBmp& c : LyingLayoutBmps()) lyingLayouts.Add(c.entry, {"", NameOf(c.reason), std::nullopt});
  fixtures->push_back(lyingLayouts.Done());
}

// Every archive committed under fixtures/, in the order of their names.
void AddCommittedArchives(std::vector<CheckFixture>* fixtures) {
  std::vector<std::string> paths;
  for (const char* folder : {"archive", "bitmap", "check"}) {
    for (const auto& file : std::filesystem::directory_iterator(FixturePath(folder))) {
      const std::string extension = file.path().extension().string();
      if (extension == ".zip" || extension == ".jar") paths.push_back(file.path().generic_string());
    }
  }
  // directory_iterator promises no order, so the sort is what keeps the fixtures in the same order
  // from run to run.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    CheckFixture fixture{path, std::nullopt, "", "", {}};
    if (path.find("infozip-encrypted-and-rle16") != std::string::npos) {
      fixture.entries["secret.txt"].reason = "encrypted";
      fixture.entries["rle16.bmp"] = {"", "bad-16-bit-compression", "bad-16-bit-compression"};
    }
    fixtures->push_back(std::move(fixture));
  }
}

}  // namespace

std::vector<CheckFixture> CheckFixtures(const std::string& folder) {
  std::vector<CheckFixture> fixtures;
  AddCommittedArchives(&fixtures);
  AddLyingArchives(folder, &fixtures);
  AddBmpTables(folder, &fixtures);
  return fixtures;
}

void WriteCheckFixtures(const std::vector<CheckFixture>& fixtures) {
  for (const CheckFixture& fixture : fixtures) {
    if (!fixture.bytes) continue;
    std::filesystem::create_directories(std::filesystem::path(fixture.path).parent_path());
    // A failed open leaves the stream in a failed state, so the check after the write reports that
    // too.
    std::ofstream file(fixture.path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(fixture.bytes->data()),
               static_cast<std::streamsize>(fixture.bytes->size()));
    if (!file) throw std::runtime_error("cannot write " + fixture.path);
  }
}

}  // namespace zipgfx_test
