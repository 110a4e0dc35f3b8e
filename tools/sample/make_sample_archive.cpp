// make_sample_archive OUT.zip: writes the sample archive that the demo draws from
// and the host program's tests read.
#include <cstdio>

#include "sample/sample_content.h"
#include "sample/zip_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_archive OUT.zip\n");
    return 2;
  }
  const zipgfx::sample::Bytes archive = zipgfx::sample::MakeZipArchive(zipgfx::sample::SampleEntries());
  if (archive.empty()) {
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
