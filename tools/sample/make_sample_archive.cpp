// make_sample_archive OUT.zip: writes the sample archive that the demo draws from
// and the host program's tests read.
#include <cstdio>
#include <exception>

#include "sample/sample_content.h"
#include "support/zip_builder.h"

namespace {

// 2026-01-01 12:00:00 in MS-DOS form, so that every build makes the same bytes.
constexpr std::uint16_t kDosTime = 12 << 11;
constexpr std::uint16_t kDosDate = (2026 - 1980) << 9 | 1 << 5 | 1;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
constexpr std::uint16_t kMadeByMsDos20 = 20;

// Local headers with the data, the central directory and the end record; stored or
// deflated at the best compression.
zipgfx_test::Bytes MakeSampleArchive() {
  zipgfx_test::ZipBuilder builder;
  for (const zipgfx::sample::SampleEntry& sample : zipgfx::sample::SampleEntries()) {
    zipgfx_test::ZipEntrySpec entry = zipgfx_test::Entry(sample.name, sample.data, sample.deflate ? 8 : 0);
    if (sample.deflate) entry.payload = zipgfx_test::DeflateRaw(sample.data, 9);
    entry.flags = kUtf8NameFlag;
    entry.versionMadeBy = kMadeByMsDos20;
    entry.modifiedTime = kDosTime;
    entry.modifiedDate = kDosDate;
    builder.Add(entry);
  }
  return builder.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_archive OUT.zip\n");
    return 2;
  }
  zipgfx_test::Bytes archive;
  try {
    archive = MakeSampleArchive();
  } catch (const std::exception&) {
    std::fprintf(stderr, "make_sample_archive: deflate failed\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "make_sample_archive: cannot create %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(archive.data(), 1, archive.size(), out) == archive.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "make_sample_archive: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
