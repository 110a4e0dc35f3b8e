// A whole file mapped read-only, for the baselines that read the archive the way the
// library does: straight from the page cache, without a read call.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zipgfx_bench {

class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0) throw std::runtime_error("cannot open " + path);
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || info.st_size == 0) {
      close(descriptor);
      throw std::runtime_error("cannot size " + path);
    }
    size_ = static_cast<std::size_t>(info.st_size);
    void* view = mmap(nullptr, size_, PROT_READ, MAP_SHARED, descriptor, 0);
    close(descriptor);
    if (view == MAP_FAILED) throw std::runtime_error("cannot map " + path);
    data_ = static_cast<const std::uint8_t*>(view);
  }
  ~MappedFile() { munmap(const_cast<std::uint8_t*>(data_), size_); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The data of the first entry of an archive the workloads made (no extra fields, no
// prefix): where it starts, its sizes and CRC-32, as the local header gives them.
struct FirstEntry {
  const std::uint8_t* data;
  std::uint32_t compressedSize;
  std::uint32_t uncompressedSize;
  std::uint32_t crc;
};

inline std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline FirstEntry LocateFirstEntry(const MappedFile& file) {
  const std::uint8_t* header = file.data();
  const std::uint32_t nameLength = header[26] | header[27] << 8;
  const std::uint32_t extraLength = header[28] | header[29] << 8;
  return {header + 30 + nameLength + extraLength, Get32(header + 18), Get32(header + 22), Get32(header + 14)};
}

}  // namespace zipgfx_bench
