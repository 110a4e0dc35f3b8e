// A file in memory that a fuzz target rewrites for every input and hands to the
// library by path, as a host hands it a file on disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace zipgfx_fuzz {

class MemoryFile {
 public:
  MemoryFile() : descriptor_(memfd_create("zipgfx-fuzz", MFD_CLOEXEC)) {
    if (descriptor_ < 0) std::abort();
    for (char c : "/proc/self/fd/" + std::to_string(descriptor_)) path_.push_back(static_cast<WCHAR>(c));
  }
  ~MemoryFile() { close(descriptor_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  void Write(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(descriptor_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      ssize_t wrote = pwrite(descriptor_, data + done, size - done, static_cast<off_t>(done));
      if (wrote <= 0) std::abort();
      done += static_cast<std::size_t>(wrote);
    }
  }

  LPCWSTR Path() const { return path_.c_str(); }

 private:
  int descriptor_;
  std::basic_string<WCHAR> path_;
};

}  // namespace zipgfx_fuzz
