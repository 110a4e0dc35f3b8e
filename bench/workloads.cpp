/*
 * Builds the benchmark archives on disk from seeded pseudo-random data. MakeWorkloads drives the
 * work: MakeMixedData fills a buffer block by block, picking one of four generators for each
 * block, and ZipWriter packs such buffers into a ZIP in memory and writes it out. One Random runs
 * through all the blocks of a buffer, so adding or removing a single draw shifts all later
 * choices.
 */
#include "workloads.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "support/zip_builder.h"

namespace zipgfx_bench {
namespace {

using zipgfx_test::Append16;
using zipgfx_test::Append32;

constexpr std::size_t kBlockSize = 32 * 1024;

void Append(Bytes* out, const char* text, std::size_t length) {
  out->insert(out->end(), reinterpret_cast<const std::uint8_t*>(text),
              reinterpret_cast<const std::uint8_t*>(text) + length);
}

// A vocabulary of made-up words, picked with a skew like that of real prose.
class Vocabulary {
 public:
  // The seed is fixed and separate from the caller's, so the words do not depend on which data is
  // made first. Words 0 to 256 get one to three syllables and later ones two to four, which keeps
  // the often picked words short.
  Vocabulary() {
    static const char* const kSyllables[] = {"ka",   "ro", "ten", "mi",  "sol", "ar", "ve",  "lin", "do", "qua",
                                             "ster", "pe", "nu",  "gra", "fi",  "on", "bel", "tu",  "ix", "mor"};
    Random random(0x766F6361);
    for (int i = 0; i < 2048; ++i) {
      std::string word;
      const int syllables = 1 + static_cast<int>(random.Below(3)) + (i > 256 ? 1 : 0);
      for (int s = 0; s < syllables; ++s) word += kSyllables[random.Below(20)];
      words_.push_back(word);
    }
  }
  const std::string& Pick(Random* random) const {
    // Zipf-like: small indices far more often.
    const double u = random->Unit();
    // Unit stays below 1, so the index stays below the word count. With u = 0.5 the power is about
    // 0.088, giving index 181 of 2048: half of the picks fall on the first 182 words or so.
    return words_[static_cast<std::size_t>(std::pow(u, 3.5) * static_cast<double>(words_.size()))];
  }

 private:
  std::vector<std::string> words_;
};

// Appends whole words, so it can run past end by part of a word and its separator; MakeMixedData
// cuts that off.
void AppendProse(Bytes* out, std::size_t end, Random* random) {
  static const Vocabulary vocabulary;
  bool capital = true;
  while (out->size() < end) {
    std::string word = vocabulary.Pick(random);
    if (capital) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    capital = false;
    Append(out, word.data(), word.size());
    const std::uint32_t r = random->Below(100);
    if (r < 6) {
      Append(out, ". ", 2);
      capital = true;
    } else if (r < 10) {
      Append(out, ", ", 2);
    } else if (r < 12) {
      Append(out, ".\n", 2);
      capital = true;
    } else {
      Append(out, " ", 1);
    }
  }
}

void AppendLogLines(Bytes* out, std::size_t end, Random* random) {
  static const char* const kLevels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"};
  static const char* const kModules[] = {"render", "archive", "skin", "input", "audio", "net"};
  std::uint32_t seconds = random->Below(86400);
  while (out->size() < end) {
    // Past midnight the modulo below wraps the hour: 86400 prints as 00:00:00, under the same
    // date.
    seconds += random->Below(4);
    char line[160];
    const int length =
        std::snprintf(line, sizeof line, "2026-12-22 %02u:%02u:%02u.%03u %-5s %s: item %u took %u.%02u ms (%u bytes)\n",
                      seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, random->Below(1000),
                      kLevels[random->Below(6)], kModules[random->Below(6)], random->Below(5000), random->Below(40),
                      random->Below(100), random->Below(1u << 16));
    Append(out, line, static_cast<std::size_t>(length));
  }
}

void AppendTable(Bytes* out, std::size_t end, Random* random) {
  // Records of a growing key, a small count and a sampled value.
  std::uint32_t key = random->Below(1u << 20);
  double phase = random->Unit() * 6.283;
  // A record takes 4 + 2 + 2 + 4 = 12 bytes and is written only when it fits whole. A full 32 KiB
  // block holds 2730 of them and ends in 8 zero bytes.
  while (out->size() + 12 <= end) {
    key += 1 + random->Below(8);
    Append32(out, key);
    Append16(out, random->Below(4));
    Append16(out, 0);
    phase += 0.05;
    // Going through int32_t gives negative samples their two's complement bits; converting a
    // negative double straight to unsigned is undefined.
    Append32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::sin(phase) * 20000.0) +
                                             static_cast<std::int32_t>(random->Below(8))));
  }
  while (out->size() < end) out->push_back(0);
}

void AppendNoise(Bytes* out, std::size_t end, Random* random) {
  while (out->size() < end) out->push_back(static_cast<std::uint8_t>(random->Next() >> 56));
}

}  // namespace

Bytes MakeMixedData(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    const std::size_t end = std::min(size, out.size() + kBlockSize);
    // The weights are 40 prose, 42 log lines, 13 table and 5 noise. Data of at most 32 KiB is
    // therefore all of one kind.
    const std::uint32_t kind = random.Below(100);
    if (kind < 40) {
      AppendProse(&out, end, &random);
    } else if (kind < 82) {
      AppendLogLines(&out, end, &random);
    } else if (kind < 95) {
      AppendTable(&out, end, &random);
    } else {
      AppendNoise(&out, end, &random);
    }
    // Trimming the overshoot keeps blocks aligned and the result exactly size bytes long.
    out.resize(end);
  }
  return out;
}

void ZipWriter::Add(const std::string& name, const Bytes& data, bool deflate) {
  zipgfx_test::ZipEntrySpec entry = zipgfx_test::Entry(name, data);
  entry.versionNeeded = 10;
  if (deflate) {
    Bytes compressed = zipgfx_test::DeflateRaw(data);
    // Deflate has to save at least one byte, or the entry stays stored. Method 8 is Deflate, which
    // needs version 2.0 (20) to extract.
    if (compressed.size() < data.size()) {
      entry.method = 8;
      entry.versionNeeded = 20;
      entry.payload = std::move(compressed);
    }
  }
  // DOS time packs hours, minutes and two-second steps: 17 * 2048 + 33 * 32 = 0x8C20. A constant
  // stamp keeps the machine's clock out of the archive.
  entry.modifiedTime = 0x8C20;  // 17:33
  entry.modifiedDate = 0x5D96;  // 2026-12-22
  entry.externalAttributes = 0100644u << 16;
  builder_.Add(std::move(entry));
  ++entries_;
}

void ZipWriter::SetZip64End() { builder_.SetZip64End({}); }

bool ZipWriter::WriteTo(const std::string& path) const {
  const Bytes archive = builder_.Build();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
  // fclose is evaluated first, so the file is closed even after a short write, and an error in its
  // final flush counts as a failure.
  return std::fclose(file) == 0 && written;
}

std::string SmallEntryName(std::uint32_t index) {
  static const char* const kFolders[] = {"Skins/Blue", "Skins/Dark", "Images/Buttons", "Images/Icons",
                                         "Sounds",     "Config",     "Fonts/Latin",    "Locale/En_GB"};
  static const char* const kExtensions[] = {".bmp", ".Ini", ".TXT", ".wav", ".Xml"};
  char name[96];
  // Index 300 gives "Sounds08/Item_00300_Normal.bmp": 300 % 8 = 4 picks the folder and 300 / 8 %
  // 29 = 8 its number. The index within the name keeps names unique.
  std::snprintf(name, sizeof name, "%s%02u/Item_%05u_%s%s", kFolders[index % 8], index / 8 % 29, index,
                index % 3 == 0   ? "Normal"
                : index % 3 == 1 ? "Hover"
                                 : "pressed",
                kExtensions[index % 5]);
  return name;
}

std::string SwapCase(const std::string& name) {
  std::string swapped = name;
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return swapped;
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Workloads::SmallArchive(std::uint32_t count) const {
  return dir + "/small_" + std::to_string(count) + ".zip";
}

std::string Workloads::Zip64Archive() const { return dir + "/small_" + std::to_string(kZip64Count) + "_zip64.zip"; }

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

Workloads MakeWorkloads(const std::string& dir, bool reuse) {
  // The result is not needed: the directory may exist already, and if it cannot be made, the first
  // write below throws.
  mkdir(dir.c_str(), 0755);
  Workloads workloads;
  workloads.dir = dir;
  workloads.largeEntryName = "Data/Assets.pak";
  workloads.deflatedArchive = dir + "/large_deflated.zip";
  workloads.storedArchive = dir + "/large_stored.zip";

  if (!reuse || !Exists(workloads.deflatedArchive) || !Exists(workloads.storedArchive)) {
    const Bytes large = MakeMixedData(kLargeSize, 0x6C61726765);
    ZipWriter deflated;
    deflated.Add(workloads.largeEntryName, large, true);
    ZipWriter stored;
    stored.Add(workloads.largeEntryName, large, false);
    if (!deflated.WriteTo(workloads.deflatedArchive) || !stored.WriteTo(workloads.storedArchive)) {
      throw std::runtime_error("cannot write the large archives in " + dir);
    }
  }
  struct stat info {};
  stat(workloads.deflatedArchive.c_str(), &info);
  workloads.deflatedSize = static_cast<std::uint32_t>(info.st_size);

  // Every smaller archive holds the first entries of the largest, and the ZIP64 one
  // those of the largest and more, so the counts compare.
  auto makeSmall = [&](const std::string& path, std::uint32_t count, bool zip64) {
    // Only the presence of the file is checked, so after a change to the generators a run without
    // reuse is needed to see it.
    if (reuse && Exists(path)) return;
    ZipWriter small;
    for (std::uint32_t index = 0; index < count; ++index) {
      // Size (64 to 2047 bytes), name and content seed depend on the index alone, never on count
      // or on earlier entries. That is what makes entry 5 the same in every small archive.
      Random random(index);
      const std::size_t size = 64 + random.Below(1984);
      small.Add(SmallEntryName(index), MakeMixedData(size, 0x736D616C6C00 + index), true);
    }
    if (zip64) small.SetZip64End();
    if (!small.WriteTo(path)) throw std::runtime_error("cannot write " + path);
  };
  for (std::uint32_t count : kSmallCounts) makeSmall(workloads.SmallArchive(count), count, false);
  makeSmall(workloads.Zip64Archive(), kZip64Count, true);
  return workloads;
}

}  // namespace zipgfx_bench
