// Archives whose headers lie: one field of a good archive changed per row, each with
// what it must give through the exports and the check that refuses it (the victim,
// or the whole archive). Most give null for the victim, some are harmless (both
// entries extract), some refuse the archive. Rows may start from the same archive
// with bytes in front, with ZIP64 end records, or with the victim's sizes and offset
// in ZIP64 extra fields. Shared by the tests of the exports, of the reasons and of the
// check command.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/unzip_checks.h"
#include "support/check_printers.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace zipgfx_test {

extern const std::string kGoodName, kVictimName;
Bytes GoodData();
const Bytes& VictimData();
std::uint32_t VictimSize();

// The good entry first, the victim last, so that the victim's data, then the directory
// and the end record, run up to the end of the file; the good entry comes first in the
// directory too, so that a lie which ends the walk early cannot take it along.
struct Crafted {
  Bytes bytes;
  ZipLayout layout;
  std::size_t goodLocal() const { return layout.localHeaderOffsets[0]; }
  std::size_t local() const { return layout.localHeaderOffsets[1]; }
  std::size_t central() const { return layout.centralHeaderOffsets[1]; }
  std::size_t end() const { return layout.endRecordOffset; }
  std::size_t zip64Record() const { return layout.zip64EndRecordOffset; }
  std::size_t zip64Locator() const { return layout.zip64LocatorOffset; }
  // The victim's ZIP64 extra fields: where the field begins, and its n-th value.
  std::size_t centralZip64() const { return layout.centralZip64Offsets[1]; }
  std::size_t localZip64() const { return layout.localZip64Offsets[1]; }
  std::size_t centralZip64Value(int n) const { return centralZip64() + 4 + 8 * static_cast<std::size_t>(n); }
  std::size_t localZip64Value(int n) const { return localZip64() + 4 + 8 * static_cast<std::size_t>(n); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
  void Set16(std::size_t at, std::uint32_t value) { Patch16(&bytes, at, static_cast<std::uint16_t>(value)); }
  void Set32(std::size_t at, std::uint32_t value) { Patch32(&bytes, at, value); }
  void Set64(std::size_t at, std::uint64_t value) { Patch64(&bytes, at, value); }
  // A field changed in both headers, so that they still agree and the lie itself is
  // what the reader must survive.
  void SetBoth(std::size_t localField, std::size_t centralField, std::uint32_t value) {
    Set32(local() + localField, value);
    Set32(central() + centralField, value);
  }
  void SetBoth16(std::size_t localField, std::size_t centralField, std::uint32_t value) {
    Set16(local() + localField, value);
    Set16(central() + centralField, value);
  }
};

// The archive a row starts from.
enum class Start {
  kPlain,
  kPrefixed,          // 100 bytes in front of the archive, offsets not counting them
  kZip64End,          // a ZIP64 end record and locator, the end record's counts saturated
  kZip64Fields,       // the victim's central sizes and offset, and its local sizes, in ZIP64 extra fields
  kPrefixedZip64End,  // both: 100 bytes in front, offsets not counting them, and ZIP64 end records
};

Crafted MakeArchive(std::uint16_t victimMethod, Start start);

// The victim's methods a row is tried with.
enum Victims { kStored = 1, kDeflated = 2, kBoth = kStored | kDeflated };

// The check that refuses a row's archive or victim, at the stage it belongs to: the
// archive does not open (open); the victim's central header is skipped (index), so
// that its name is not found; the victim is found and refused (extract). Nothing for
// a harmless lie.
struct Refusal {
  Refusal() = default;
  Refusal(zipgfx::OpenCheck check) : open(check) {}
  Refusal(zipgfx::IndexCheck check) : index(check), extract(zipgfx::ExtractCheck::kNotFound) {}
  Refusal(zipgfx::ExtractCheck check) : extract(check) {}
  zipgfx::OpenCheck open = zipgfx::OpenCheck::kOk;
  zipgfx::IndexCheck index = zipgfx::IndexCheck::kIndexed;
  zipgfx::ExtractCheck extract = zipgfx::ExtractCheck::kOk;
};

// A row's refusal for each method of its victim: one for both, or a stored and a
// deflated one.
struct Reasons {
  Reasons() = default;
  template <typename Check>
  Reasons(Check check) : stored(check), deflated(check) {}
  Reasons(Refusal storedRefusal, Refusal deflatedRefusal) : stored(storedRefusal), deflated(deflatedRefusal) {}
  Refusal stored;
  Refusal deflated;
};

struct LyingArchiveRow {
  const char* what;
  Victims victims;
  std::function<void(Crafted*)> lie;
  Reasons why;
  bool opens = true;
  bool victimExtracts = false;
  bool goodExtracts = true;
  Start start = Start::kPlain;
  // What the victim's failed extraction must leave in *size, where a row says so.
  std::optional<DWORD> victimSize = std::nullopt;
  // The victim extracts as no bytes at all, rather than as its data.
  bool victimEmpty = false;
};

const std::vector<LyingArchiveRow>& LyingArchiveRows();

// A row's archive with its victim stored or deflated, as the tests try it.
struct LyingArchive {
  std::string what;  // the row's, with the method
  const LyingArchiveRow* row;
  std::uint16_t method;
  Refusal why;
  Bytes bytes;
};

// Every row with every method it is tried with.
std::vector<LyingArchive> LyingArchives();

}  // namespace zipgfx_test
