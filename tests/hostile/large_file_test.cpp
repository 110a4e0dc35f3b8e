// Files beyond 2 GiB, made sparse with a hole. A file of 4 GiB or more cannot be
// addressed with the format's 32-bit offsets, so it is refused, even when the low 32
// bits of its size describe a good archive. Below 4 GiB every position is unsigned:
// an archive behind 2 GiB of other bytes, whose end record lies past what a signed
// 32-bit position holds, opens and extracts, and so does one that ends at the last
// byte below 4 GiB, whose size is GetFileSize's failure mark. A 32-bit process maps the
// whole file into its address space, which has no room for views that large: there
// such files give null, or, where a view of 2 GiB happens to fit, the same entries.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstdint>

#include "support/archive_handle.h"
#include "support/sparse_file.h"
#include "support/zip_builder.h"
#include "support/zip_offsets.h"

namespace {

using namespace zipgfx_test;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t k2GiB = std::uint64_t{1} << 31;
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr bool k32BitProcess = sizeof(void*) == 4;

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

const std::uint64_t kSmallSize = SmallArchive(0).size();

// What a row gives in a 32-bit process.
enum class In32Bits {
  kAsIn64Bits,
  kNull,           // no 32-bit address space holds the view
  kNullOrEntries,  // the view may or may not find room
};

TEST(LargeFile, PositionsBeyond2GiBCountAndFilesOf4GiBAreRefused) {
  {
    TempFile file(SmallArchive(0));
    ArchiveHandle handle(file.WidePath());
    ASSERT_TRUE(handle.IsOpen()) << "the archive itself opens";
    if (FreeSpaceAt(file.Path()) < (std::uint64_t{5} << 30)) {
      GTEST_SKIP() << "less than 5 GiB free, in case the holes are not sparse";
    }
  }
  constexpr std::uint64_t kPrefix = k2GiB + 12345;
  constexpr std::uint64_t kLastBelow4GiB = k4GiB - 1;  // 4,294,967,295 bytes
  struct Case {
    const char* what;
    Bytes archive;
    std::uint64_t archiveOffset;
    std::uint64_t fileSize;  // at least the archive's end
    bool opens;
    In32Bits in32Bits;
  } const kCases[] = {
      // The low 32 bits of the size are those of the archive alone.
      {"4 GiB after a good archive", SmallArchive(0), 0, k4GiB + kSmallSize, false, In32Bits::kAsIn64Bits},
      {"2 GiB before an archive whose offsets do not count them", SmallArchive(0), kPrefix, 0, true,
       In32Bits::kNullOrEntries},
      {"2 GiB before an archive whose offsets count them", SmallArchive(static_cast<std::uint32_t>(kPrefix)), kPrefix,
       0, true, In32Bits::kNullOrEntries},
      {"a file of 4,294,967,295 bytes, the archive's offsets not counting what is before it", SmallArchive(0),
       kLastBelow4GiB - kSmallSize, 0, true, In32Bits::kNull},
      {"a file of 4,294,967,295 bytes, the archive's offsets counting what is before it",
       SmallArchive(static_cast<std::uint32_t>(kLastBelow4GiB - kSmallSize)), kLastBelow4GiB - kSmallSize, 0, true,
       In32Bits::kNull},
      {"256 MiB before an archive, a view that 32-bit processes have room for", SmallArchive(0), 256 * kMiB, 0, true,
       In32Bits::kAsIn64Bits},
  };
  for (const Case& c : kCases) {
    TempFile file({});
    const std::uint64_t end = c.archiveOffset + c.archive.size();
    const std::uint64_t size = std::max(end, c.fileSize);
    ASSERT_TRUE(WriteSparseFile(file.Path(), c.archive, c.archiveOffset, size)) << c.what;

    ArchiveHandle handle(file.WidePath());
    const bool either = k32BitProcess && c.in32Bits == In32Bits::kNullOrEntries;
    const bool opens = k32BitProcess && c.in32Bits == In32Bits::kNull ? false : c.opens;
    if (!either) {
      ASSERT_EQ(handle.IsOpen(), opens) << c.what << ": a file of " << size << " bytes";
    }
    if (!handle.IsOpen()) continue;
    EXPECT_EQ(handle.Extract("A.TXT"), BytesOf("hello")) << c.what;
    EXPECT_EQ(handle.Extract("b.txt"), kText) << c.what;
  }
}

}  // namespace
