// The benchmark workloads, made at bench time from fixed seeds so that every run
// reads exactly the same bytes: a large deflated entry, the same entry stored, and
// archives of many small entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/zip_builder.h"

namespace zipgfx_bench {

using Bytes = std::vector<std::uint8_t>;

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound).
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>((Next() >> 32) * bound >> 32); }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t state_;
};

// What an application archive holds, block by block: prose, log and table lines,
// little-endian integer tables and samples, and already-compressed noise. Deflates
// about 3:1 at level 6.
Bytes MakeMixedData(std::size_t size, std::uint64_t seed);

// A workload archive, entry by entry, made with the tests' ZIP builder.
class ZipWriter {
 public:
  // deflate: compress (level 6, as ZIP tools do) when that makes the entry smaller,
  // otherwise store it.
  void Add(const std::string& name, const Bytes& data, bool deflate);
  // A ZIP64 end record and locator before the end record, whose counts are then 0xFFFF,
  // as the tools write archives of more than 65,535 entries.
  void SetZip64End();
  // The archive's bytes; false when it could not be written.
  bool WriteTo(const std::string& path) const;
  std::size_t EntryCount() const { return entries_; }

 private:
  zipgfx_test::ZipBuilder builder_;
  std::size_t entries_ = 0;
};

// The stored name of small entry index: mixed case, in a few dozen folders.
std::string SmallEntryName(std::uint32_t index);
// name with the case of every ASCII letter swapped.
std::string SwapCase(const std::string& name);
std::u16string Widen(const std::string& ascii);

// The files the benchmarks read, in dir.
struct Workloads {
  std::string deflatedArchive;  // one deflated entry of kLargeSize bytes
  std::string storedArchive;    // the same bytes stored
  std::string largeEntryName;
  std::uint32_t deflatedSize = 0;  // compressed size of the deflated entry
  std::string SmallArchive(std::uint32_t count) const;
  std::string Zip64Archive() const;  // kZip64Count small entries, with a ZIP64 end record
  std::string dir;
};

constexpr std::size_t kLargeSize = 64u << 20;
// Entry counts of the small-entry archives: the most a ZIP without its 64-bit records
// holds, and smaller ones for the peers that scan the directory for every name.
constexpr std::uint32_t kSmallCounts[] = {65535, 8192, 1024};
// Entries of the archive that only its ZIP64 end record counts: the first 65,535 are
// those of the largest small archive.
constexpr std::uint32_t kZip64Count = 70000;

// Makes every workload in dir (created when missing). With reuse, files already there
// are taken as they are (for profiling runs; a full run always makes them afresh).
Workloads MakeWorkloads(const std::string& dir, bool reuse);

}  // namespace zipgfx_bench
