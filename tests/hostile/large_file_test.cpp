// A file of 4 GiB or more cannot be addressed with the format's 32-bit offsets, so it
// is refused, even when the low 32 bits of its size describe a good archive: here the
// first bytes hold one, and a hole makes the file 4 GiB longer. Native only: the hole
// is made with truncate, which leaves it sparse on the file systems tests run on.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "support/archive_handle.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

constexpr off_t k4GiB = off_t{1} << 32;

TEST(LargeFile, FourGibibytesMoreThanAGoodArchiveIsRefused) {
  const Bytes archive = ZipBuilder().Add("a.txt", BytesOf("hello")).Build();
  TempFile file(archive);
  {
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << "the archive itself opens";
  }
  struct statvfs space;
  if (statvfs(file.Path().c_str(), &space) != 0 ||
      static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < (std::uint64_t{5} << 30)) {
    GTEST_SKIP() << "less than 5 GiB free, in case the hole is not sparse";
  }
  ASSERT_EQ(truncate(file.Path().c_str(), k4GiB + static_cast<off_t>(archive.size())), 0);
  struct stat info;
  ASSERT_EQ(stat(file.Path().c_str(), &info), 0);
  ASSERT_EQ(info.st_size, k4GiB + static_cast<off_t>(archive.size()));

  ArchiveHandle handle(file.WidePath());
  EXPECT_FALSE(handle.IsOpen()) << "a file of 4 GiB + " << archive.size() << " bytes opened";
}

}  // namespace
