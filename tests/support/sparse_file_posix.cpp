/*
 * Resizes an existing file and writes one run of bytes into it through POSIX calls, and reports
 * free space.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "support/sparse_file.h"

namespace zipgfx_test {

bool WriteSparseFile(const std::string& path, const Bytes& bytes, std::uint64_t offset, std::uint64_t size) {
  // Without O_CREAT a missing file is an error.
  const int descriptor = open(path.c_str(), O_WRONLY);
  if (descriptor < 0) return false;
  const bool written =
      ftruncate(descriptor, static_cast<off_t>(size)) == 0 &&
      pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
  struct stat info;
  const bool sized = fstat(descriptor, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == size;
  // close comes first so that it runs even after a failed step.
  return close(descriptor) == 0 && written && sized;
}

std::uint64_t FreeSpaceAt(const std::string& path) {
  struct statvfs space;
  if (statvfs(path.c_str(), &space) != 0) return 0;
  // f_bavail counts blocks of f_frsize bytes.
  return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

}  // namespace zipgfx_test
