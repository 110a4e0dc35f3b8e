// Files beyond 2 GiB, made sparse with a hole. A file of 4 GiB or more cannot be
// addressed with the format's 32-bit offsets, so it is refused, even when the low 32
// bits of its size describe a good archive. Below 4 GiB every position is unsigned:
// an archive behind 2 GiB of other bytes, whose end record lies past what a signed
// 32-bit position holds, opens and extracts. Native only: the holes are made with
// truncate and pwrite, which leave them sparse on the file systems tests run on.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "support/archive_handle.h"
#include "support/zip_builder.h"
#include "support/zip_offsets.h"

namespace {

using namespace zipgfx_test;

constexpr off_t k2GiB = off_t{1} << 31;
constexpr off_t k4GiB = off_t{1} << 32;

const Bytes kText = MakeText(3000, 5);

// The archive that every row places in its large file, with its offsets raised by
// adjust, as `zip -A` raises them for the bytes in front.
Bytes SmallArchive(std::uint32_t adjust) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("a.txt", BytesOf("hello")).Add("b.txt", kText, 8).Build(&layout);
  for (std::uint32_t central : layout.centralHeaderOffsets) {
    Patch32(&bytes, central + kCentralLocalOffset, Get32(bytes, central + kCentralLocalOffset) + adjust);
  }
  Patch32(&bytes, layout.endRecordOffset + kEndDirectoryOffset,
        Get32(bytes, layout.endRecordOffset + kEndDirectoryOffset) + adjust);
  return bytes;
}

// Writes bytes at offset of the file, which grows to at least size; what is not written
// stays a hole.
bool WriteAt(const std::string& path, const Bytes& bytes, off_t offset, off_t size) {
  const int descriptor = open(path.c_str(), O_WRONLY);
  if (descriptor < 0) return false;
  const bool written = ftruncate(descriptor, size) == 0 &&
                       pwrite(descriptor, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
  return close(descriptor) == 0 && written;
}

TEST(LargeFile, PositionsBeyond2GiBCountAndFilesOf4GiBAreRefused) {
  {
    TempFile file(SmallArchive(0));
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << "the archive itself opens";
    struct statvfs space;
    if (statvfs(file.Path().c_str(), &space) != 0 ||
        static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < (std::uint64_t{5} << 30)) {
      GTEST_SKIP() << "less than 5 GiB free, in case the holes are not sparse";
    }
  }
  constexpr off_t kPrefix = k2GiB + 12345;
  const std::uint32_t adjusted = static_cast<std::uint32_t>(kPrefix);
  struct Case {
    const char* what;
    Bytes archive;
    off_t archiveOffset;
    off_t fileSize;  // at least the archive's end
    bool opens;
  } const kCases[] = {
      // The low 32 bits of the size are those of the archive alone.
      {"4 GiB after a good archive", SmallArchive(0), 0, k4GiB + static_cast<off_t>(SmallArchive(0).size()), false},
      {"2 GiB before an archive whose offsets do not count them", SmallArchive(0), kPrefix, 0, true},
      {"2 GiB before an archive whose offsets count them", SmallArchive(adjusted), kPrefix, 0, true},
  };
  for (const Case& c : kCases) {
    TempFile file({});
    const off_t end = c.archiveOffset + static_cast<off_t>(c.archive.size());
    const off_t size = std::max(end, c.fileSize);
    ASSERT_TRUE(WriteAt(file.Path(), c.archive, c.archiveOffset, size)) << c.what;
    struct stat info;
    ASSERT_EQ(stat(file.Path().c_str(), &info), 0) << c.what;
    ASSERT_EQ(info.st_size, size) << c.what;

    ArchiveHandle handle(file.WidePath());
    ASSERT_EQ(handle.IsOpen(), c.opens) << c.what << ": a file of " << size << " bytes";
    if (!c.opens) continue;
    EXPECT_EQ(handle.Extract("A.TXT"), BytesOf("hello")) << c.what;
    EXPECT_EQ(handle.Extract("b.txt"), kText) << c.what;
  }
}

}  // namespace
