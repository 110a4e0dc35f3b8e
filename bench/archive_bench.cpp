// The archive workloads: zipgfx's exports against the limits of the data path (zlib in
// one call, libdeflate, memcpy) and against libzip and minizip on the same files.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <minizip/unzip.h>
#include <zip.h>
#include <zipgfx.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "archive/entry_crc.h"
#include "archive/name_fold.h"
#include "archive/unzip.h"
#include "archive_bench.h"
#include "mapped_file.h"

namespace zipgfx_bench {
namespace {

// Every extraction gets a new buffer, as UnzipFile hands one out: 64 MiB of new[] is
// fresh mmap'd memory whose first touch faults in every page.
struct FreshBuffer {
  // new[] without an initialiser leaves the bytes unset, so the constructor writes nothing and
  // whatever fills the buffer pays for the first touch of its pages.
  explicit FreshBuffer(std::size_t size) : bytes(new std::uint8_t[size]) {}
  std::unique_ptr<std::uint8_t[]> bytes;
};

// Called after the timing loop, so the test of ok costs the figures nothing; a failed one turns
// the run into an error instead of a reported time.
void Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
}

// Call it after the loop, when iterations() is the number of passes made. The callers pass the
// uncompressed size, so bytes per second means output produced, for deflated and stored archives
// alike.
void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// --- one large entry --------------------------------------------------------------

void ZipgfxUnzipFile(benchmark::State& state, const std::string& archivePath, const std::string& name,
                     std::uint32_t expectedCrc) {
  // Both strings must live as long as the loop, because the casts below only hand out pointers
  // into their buffers.
  const std::u16string path = Widen(archivePath), entry = Widen(name);
  HZIPARCHIVE archive = OpenZipFile(reinterpret_cast<LPCWSTR>(path.c_str()));
  if (archive == nullptr) return state.SkipWithError("OpenZipFile failed");
  DWORD size = 0;
  // Opening the archive stays outside the loop; one iteration is a look-up, an extraction and the
  // release of the buffer.
  for (auto _ : state) {
    BYTE* data = UnzipFile(archive, reinterpret_cast<LPCWSTR>(entry.c_str()), &size);
    benchmark::DoNotOptimize(data);
    // SkipWithError does not leave a range-for loop by itself, so the break is needed here and in
    // the loops below.
    if (data == nullptr) {
      state.SkipWithError("UnzipFile failed");
      break;
    }
    CloseFile(data);
  }
  // The library checked the CRC-32 itself; check that it returned the right bytes once.
  BYTE* data = UnzipFile(archive, reinterpret_cast<LPCWSTR>(entry.c_str()), &size);
  // The null test comes first, so size and data are used only after a successful call. expectedCrc
  // comes from the stored archive's directory, which makes this a check independent of the CRC in
  // the archive being read.
  Check(state, data != nullptr && crc32_z(0, data, size) == expectedCrc, "UnzipFile returned other bytes");
  CloseFile(data);
  CloseZipFile(archive);
  SetBytes(state, size);
}

// The entry has to be a deflated one. freshBuffer chooses between a new output buffer in each
// iteration and a single one reused by them all; the difference between the two figures is the
// cost of new memory.
void ZlibOneShot(benchmark::State& state, const std::string& archivePath, bool freshBuffer) {
  const MappedFile file(archivePath);
  const FirstEntry entry = LocateFirstEntry(file);
  // Exactly one of warm and fresh holds a buffer: warm for the whole run, or fresh for one
  // iteration.
  std::unique_ptr<std::uint8_t[]> warm(freshBuffer ? nullptr : new std::uint8_t[entry.uncompressedSize]);
  // Writing the buffer once here faults its pages in before timing starts; without it the first
  // iteration would pay for that.
  if (warm) std::memset(warm.get(), 0, entry.uncompressedSize);
  for (auto _ : state) {
    // This allocation, and the release at the end of the loop body, are inside the timed part, as
    // they are for a caller of UnzipFile and CloseFile.
    std::unique_ptr<std::uint8_t[]> fresh(freshBuffer ? new std::uint8_t[entry.uncompressedSize] : nullptr);
    std::uint8_t* out = freshBuffer ? fresh.get() : warm.get();
    // The braces zero zalloc, zfree and opaque, which tells zlib to use its default allocator;
    // inflateInit2 reads those fields, so they must be set before it.
    z_stream stream{};
    // Negative window bits select raw deflate, since a zip entry has no zlib header or trailer.
    // zlib then verifies no checksum of its own, hence the crc32_z below.
    inflateInit2(&stream, -MAX_WBITS);
    // next_in is a pointer to non-const unless ZLIB_CONST is defined; inflate only reads through
    // it.
    stream.next_in = const_cast<std::uint8_t*>(entry.data);
    stream.avail_in = entry.compressedSize;
    stream.next_out = out;
    stream.avail_out = entry.uncompressedSize;
    // With all the input and the full output size given at once, Z_FINISH should end in
    // Z_STREAM_END in this one call; any other result counts as a failure.
    const int result = inflate(&stream, Z_FINISH);
    // The stream is ended before the result is looked at, so a failed iteration releases its state
    // too.
    inflateEnd(&stream);
    // The CRC pass is timed on purpose of comparison: UnzipFile's own time includes one. It runs
    // only if inflate reached the end of the stream.
    const bool ok = result == Z_STREAM_END && crc32_z(0, out, entry.uncompressedSize) == entry.crc;
    benchmark::DoNotOptimize(out);
    if (!ok) {
      state.SkipWithError("inflate failed");
      break;
    }
  }
  SetBytes(state, entry.uncompressedSize);
}

void LibdeflateOneShot(benchmark::State& state, const std::string& archivePath) {
  const MappedFile file(archivePath);
  const FirstEntry entry = LocateFirstEntry(file);
  // One decompressor serves every iteration, so its allocation is not timed, unlike zlib's state
  // above, which is set up anew each time.
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    FreshBuffer out(entry.uncompressedSize);
    std::size_t produced = 0;
    // Because a pointer for the produced size is passed, libdeflate reports success even when the
    // data ends short of the buffer; the comparison of produced below is what catches that.
    const libdeflate_result result = libdeflate_deflate_decompress(decompressor, entry.data, entry.compressedSize,
                                                                   out.bytes.get(), entry.uncompressedSize, &produced);
    const bool ok = result == LIBDEFLATE_SUCCESS && produced == entry.uncompressedSize &&
                    libdeflate_crc32(0, out.bytes.get(), produced) == entry.crc;
    benchmark::DoNotOptimize(out.bytes.get());
    if (!ok) {
      state.SkipWithError("libdeflate failed");
      break;
    }
  }
  libdeflate_free_decompressor(decompressor);
  SetBytes(state, entry.uncompressedSize);
}

// Meant for a stored entry, whose data is the file's content itself: the copy reads
// uncompressedSize bytes from entry.data, which a deflated entry would not have in that form.
void MemcpyThenCrc32(benchmark::State& state, const std::string& archivePath, bool freshBuffer) {
  const MappedFile file(archivePath);
  const FirstEntry entry = LocateFirstEntry(file);
  std::unique_ptr<std::uint8_t[]> warm(freshBuffer ? nullptr : new std::uint8_t[entry.uncompressedSize]);
  if (warm) std::memset(warm.get(), 0, entry.uncompressedSize);
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> fresh(freshBuffer ? new std::uint8_t[entry.uncompressedSize] : nullptr);
    std::uint8_t* out = freshBuffer ? fresh.get() : warm.get();
    std::memcpy(out, entry.data, entry.uncompressedSize);
    // Makes the compiler treat the copied bytes as written to memory, so the copy stays a separate
    // step before the CRC reads them.
    benchmark::ClobberMemory();
    const bool ok = crc32_z(0, out, entry.uncompressedSize) == entry.crc;
    benchmark::DoNotOptimize(out);
    if (!ok) {
      state.SkipWithError("stored bytes differ");
      break;
    }
  }
  SetBytes(state, entry.uncompressedSize);
}

// Each iteration repeats the look-up by name as well as the extraction, with the archive opened
// once outside the loop, the same division of work as in ZipgfxUnzipFile.
void MinizipExtract(benchmark::State& state, const std::string& archivePath, const std::string& name) {
  unzFile archive = unzOpen64(archivePath.c_str());
  if (archive == nullptr) return state.SkipWithError("unzOpen64 failed");
  std::uint64_t size = 0;
  for (auto _ : state) {
    unz_file_info64 info{};
    // The 1 asks for a case-sensitive match. The order is fixed: locating sets the current file,
    // and the other two calls work on that file.
    bool ok = unzLocateFile(archive, name.c_str(), 1) == UNZ_OK &&
              unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
              unzOpenCurrentFile(archive) == UNZ_OK;
    if (ok) {
      // Kept outside the loop's scope because SetBytes needs it at the end; info lasts for one
      // iteration only.
      size = info.uncompressed_size;
      FreshBuffer out(size);
      // The call returns the count of bytes read, or a negative error code, so a single comparison
      // with the size covers both a short read and a failure.
      ok = unzReadCurrentFile(archive, out.bytes.get(), static_cast<unsigned>(size)) == static_cast<int>(size);
      // The CRC-32 is compared on closing, once every byte has been read.
      ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
      benchmark::DoNotOptimize(out.bytes.get());
    }
    if (!ok) {
      state.SkipWithError("minizip failed");
      break;
    }
  }
  unzClose(archive);
  SetBytes(state, size);
}

void LibzipExtract(benchmark::State& state, const std::string& archivePath, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return state.SkipWithError("zip_open failed");
  std::uint64_t size = 0;
  for (auto _ : state) {
    // Left unset here and filled by zip_stat_index; info.size is read only once that call has
    // succeeded.
    zip_stat_t info;
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
    // A name that is not found gives -1, and the && keeps that index from reaching zip_stat_index.
    bool ok = index >= 0 && zip_stat_index(archive, index, 0, &info) == 0;
    zip_file_t* file = ok ? zip_fopen_index(archive, index, 0) : nullptr;
    if (file != nullptr) {
      size = info.size;
      FreshBuffer out(size);
      // libzip compares the CRC-32 when the read reaches the end of the data.
      ok = zip_fread(file, out.bytes.get(), size) == static_cast<zip_int64_t>(size);
      // zip_fclose stands to the left of && so that the file is closed even after a short read;
      // the other way round, a failed read would skip it.
      ok = zip_fclose(file) == 0 && ok;
      benchmark::DoNotOptimize(out.bytes.get());
    }
    // Both tests are needed: if zip_fopen_index fails, ok is still true from the look-up and only
    // the null file shows the failure.
    if (file == nullptr || !ok) {
      state.SkipWithError("libzip failed");
      break;
    }
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  SetBytes(state, size);
}

// --- many small entries -----------------------------------------------------------

// The names a host would ask for, in an order of its own: a fixed shuffle, so that no
// look-up finds its entry next to the one before.
struct NameSet {
  // Builds four parallel lists: position k in each one comes from the same entry, so the workloads
  // differ in spelling and width but ask in the same order.
  explicit NameSet(std::uint32_t count) {
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t index = 0; index < count; ++index) order[index] = index;
    // Seeded with count, so each run, and each library, gets the same order for an archive of that
    // many entries.
    Random random(count);
    // A Fisher-Yates shuffle from the back. For count 4, i goes 4, 3, 2 and positions 3, 2, 1 are
    // each swapped with a drawn position below i, which leaves a permutation: no index is lost or
    // repeated.
    for (std::uint32_t i = count; i > 1; --i) std::swap(order[i - 1], order[random.Below(i)]);
    for (std::uint32_t index : order) {
      stored.push_back(SmallEntryName(index));
      swapped.push_back(SwapCase(stored.back()));
      swappedWide.push_back(Widen(swapped.back()));
      // Same length and folder, a letter changed: a miss gets as far as a hit can.
      std::string absent = swapped.back();
      // The name must have at least five characters. In one that ends with a dot and three
      // letters, this position is the last character before the dot, so the difference comes late
      // in the name.
      absent[absent.size() - 5] = absent[absent.size() - 5] == 'q' ? 'Z' : 'q';
      missingWide.push_back(Widen(absent));
    }
  }
  std::vector<std::string> stored, swapped;
  std::vector<std::u16string> swappedWide, missingWide;
};

// The result points into text's own buffer, so the string must outlive every use of it and stay
// unchanged meanwhile.
LPCWSTR AsWide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

// Open and index, then close; items are entries, so that archives of other sizes
// compare per entry.
void ZipgfxOpen(benchmark::State& state, const std::string& archivePath, std::uint32_t count) {
  const std::u16string path = Widen(archivePath);
  for (auto _ : state) {
    HZIPARCHIVE archive = OpenZipFile(AsWide(path));
    if (archive == nullptr) {
      state.SkipWithError("OpenZipFile failed");
      break;
    }
    CloseZipFile(archive);
  }
  // count is only the multiplier here and is not compared with the archive, so the caller must
  // pass the real number of entries or the rate is wrong.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Sets no item count, so it reports time per open only; to compare it with ZipgfxOpen, use the
// times for the same archive.
void LibzipOpen(benchmark::State& state, const std::string& archivePath) {
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
      state.SkipWithError("zip_open failed");
      break;
    }
    zip_discard(archive);
  }
}

// The look-up that UnzipFile makes before it extracts: the requested name copied,
// folded and found in the index.
void ZipgfxLookup(benchmark::State& state, const std::string& archivePath, std::uint32_t count, bool missing) {
  // Made before timing starts, so shuffling, case swapping and widening the names do not count.
  const NameSet names(count);
  const std::u16string path = Widen(archivePath);
  zipgfx::CUnzip archive;
  if (!archive.Open(AsWide(path))) return state.SkipWithError("CUnzip::Open failed");
  const std::vector<std::u16string>& queries = missing ? names.missingWide : names.swappedWide;
  std::uint32_t found = 0;
  for (auto _ : state) {
    // Reset in each pass, so after the loop it holds the hits of the last pass alone and can be
    // compared with count.
    found = 0;
    for (const std::u16string& query : queries) {
      // FoldName changes the string in place, so each query needs its own copy; this keeps the
      // queries in their swapped case for the next pass.
      zipgfx::WideString folded(AsWide(query));
      zipgfx::FoldName(&folded);
      found += archive.GetNameIndex().Find(folded.data(), folded.size()) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
  // A run over 1000 present names must end with found at 1000, and one over missing names at 0;
  // anything else makes the timing meaningless.
  Check(state, found == (missing ? 0 : count), "look-ups found the wrong entries");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void ZipgfxUnzipFileMissing(benchmark::State& state, const std::string& archivePath, std::uint32_t count) {
  const NameSet names(count);
  const std::u16string path = Widen(archivePath);
  HZIPARCHIVE archive = OpenZipFile(AsWide(path));
  if (archive == nullptr) return state.SkipWithError("OpenZipFile failed");
  // Not reset between passes, unlike in ZipgfxLookup: the expected total is 0 however many passes
  // run, so a hit in any of them makes the check below fail.
  std::uint32_t found = 0;
  for (auto _ : state) {
    for (const std::u16string& query : names.missingWide) {
      DWORD size = 0;
      BYTE* data = UnzipFile(archive, AsWide(query), &size);
      found += data != nullptr;
      CloseFile(data);
    }
  }
  CloseZipFile(archive);
  Check(state, found == 0, "a missing name was found");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// noCase switches the names and the flag together: the swapped names can match only with
// ZIP_FL_NOCASE. With that flag libzip compares entries one after another, whereas an exact name
// goes through its hash table.
void LibzipLookup(benchmark::State& state, const std::string& archivePath, std::uint32_t count, bool noCase) {
  const NameSet names(count);
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return state.SkipWithError("zip_open failed");
  const std::vector<std::string>& queries = noCase ? names.swapped : names.stored;
  std::uint32_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& query : queries) {
      // The comparison yields 0 or 1, so found counts the names that gave a valid index.
      found += zip_name_locate(archive, query.c_str(), noCase ? ZIP_FL_NOCASE : 0) >= 0;
    }
    benchmark::DoNotOptimize(found);
  }
  zip_discard(archive);
  Check(state, found == count, "zip_name_locate missed entries");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Open, then find and extract every entry by its case-swapped name.
void ZipgfxExtractAll(benchmark::State& state, const std::string& archivePath, std::uint32_t count) {
  const NameSet names(count);
  const std::u16string path = Widen(archivePath);
  for (auto _ : state) {
    // Opening and closing are inside the loop, so an iteration covers the whole life of an
    // archive, indexing included.
    HZIPARCHIVE archive = OpenZipFile(AsWide(path));
    std::uint32_t extracted = 0;
    for (const std::u16string& query : names.swappedWide) {
      DWORD size = 0;
      // If the archive did not open, no extraction is tried and extracted stays 0, so the one
      // comparison with count below reports that case too.
      BYTE* data = archive != nullptr ? UnzipFile(archive, AsWide(query), &size) : nullptr;
      benchmark::DoNotOptimize(data);
      extracted += data != nullptr;
      CloseFile(data);
    }
    CloseZipFile(archive);
    if (extracted != count) {
      state.SkipWithError("UnzipFile missed entries");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void LibzipExtractAll(benchmark::State& state, const std::string& archivePath, std::uint32_t count, bool noCase) {
  const NameSet names(count);
  const std::vector<std::string>& queries = noCase ? names.swapped : names.stored;
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    std::uint32_t extracted = 0;
    for (const std::string& query : queries) {
      if (archive == nullptr) break;
      const zip_int64_t index = zip_name_locate(archive, query.c_str(), noCase ? ZIP_FL_NOCASE : 0);
      zip_stat_t info;
      // Skipping a failed entry is not silent: extracted then ends below count and the pass is
      // reported as an error. The index is tested first, before it is used.
      if (index < 0 || zip_stat_index(archive, index, 0, &info) != 0) continue;
      zip_file_t* file = zip_fopen_index(archive, index, 0);
      if (file == nullptr) continue;
      FreshBuffer out(info.size);
      const bool ok = zip_fread(file, out.bytes.get(), info.size) == static_cast<zip_int64_t>(info.size);
      // Adds 1 only if the file closed without error and was read in full; zip_fclose comes first
      // so that it runs in either case.
      extracted += zip_fclose(file) == 0 && ok;
      benchmark::DoNotOptimize(out.bytes.get());
    }
    if (archive != nullptr) zip_discard(archive);
    if (extracted != count) {
      state.SkipWithError("libzip missed entries");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// unzLocateFile searches the directory from its start for each name, so the comparisons in a pass
// grow roughly with the square of count.
void MinizipExtractAll(benchmark::State& state, const std::string& archivePath, std::uint32_t count) {
  const NameSet names(count);
  for (auto _ : state) {
    unzFile archive = unzOpen64(archivePath.c_str());
    std::uint32_t extracted = 0;
    for (const std::string& query : names.swapped) {
      if (archive == nullptr) break;
      unz_file_info64 info{};
      // 2: compare names without regard to case.
      if (unzLocateFile(archive, query.c_str(), 2) != UNZ_OK ||
          unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
          unzOpenCurrentFile(archive) != UNZ_OK) {
        // Leaves extracted one short, which the comparison with count turns into an error after
        // the pass.
        continue;
      }
      FreshBuffer out(info.uncompressed_size);
      const int read = unzReadCurrentFile(archive, out.bytes.get(), static_cast<unsigned>(info.uncompressed_size));
      // Closing comes first because it must happen even after a short read, and because its result
      // carries the CRC comparison.
      extracted += unzCloseCurrentFile(archive) == UNZ_OK && read == static_cast<int>(info.uncompressed_size);
      benchmark::DoNotOptimize(out.bytes.get());
    }
    if (archive != nullptr) unzClose(archive);
    if (extracted != count) {
      state.SkipWithError("minizip missed entries");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// --- small deflated entries, by name --------------------------------------------

// The case-swapped names of the deflated entries among count, in the order of NameSet.
std::vector<std::u16string> DeflatedNames(const zipgfx::CUnzip& archive, std::uint32_t count) {
  // Uses the same count, and so the same shuffle, as the other workloads; leaving out entries
  // keeps the order of the rest.
  const NameSet names(count);
  std::vector<std::u16string> deflated;
  for (const std::u16string& query : names.swappedWide) {
    // The index is searched by folded name, so the swapped spelling has to be folded before Find;
    // the unfolded query is what gets returned.
    zipgfx::WideString folded(AsWide(query));
    zipgfx::FoldName(&folded);
    const zipgfx::INTERNAL_FILE_INFO* header = archive.GetNameIndex().Find(folded.data(), folded.size());
    // The null test guards the header access. Stored entries are left out, so the list can be
    // shorter than count, and callers must work with its size.
    if (header != nullptr && header->compressionMethod.Get() == zipgfx::kMethodDeflated) deflated.push_back(query);
  }
  return deflated;
}

// UnzipFile and CloseFile of every deflated entry by name, from an archive opened once.
void ZipgfxExtractSmall(benchmark::State& state, const std::string& archivePath, std::uint32_t count) {
  const std::u16string path = Widen(archivePath);
  // Opened only to read the compression methods and choose the names; the timed extractions go
  // through the separate handle opened below.
  zipgfx::CUnzip directory;
  if (!directory.Open(AsWide(path))) return state.SkipWithError("CUnzip::Open failed");
  const std::vector<std::u16string> names = DeflatedNames(directory, count);
  HZIPARCHIVE archive = OpenZipFile(AsWide(path));
  if (archive == nullptr) return state.SkipWithError("OpenZipFile failed");
  std::size_t extracted = 0;
  for (auto _ : state) {
    extracted = 0;
    for (const std::u16string& name : names) {
      DWORD size = 0;
      BYTE* data = UnzipFile(archive, AsWide(name), &size);
      benchmark::DoNotOptimize(data);
      extracted += data != nullptr;
      CloseFile(data);
    }
  }
  CloseZipFile(archive);
  // Compared with the number of deflated names, not with count, since stored entries were left
  // out; the item count follows the same rule.
  Check(state, extracted == names.size(), "UnzipFile missed entries");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

// The same entries found by the library's own look-up (the name copied, folded and
// found in the index), then inflated by libdeflate with one decompressor kept into a
// new buffer, checked with the library's CRC-32 (the fastest at hand), and the buffer
// freed.
void LookupThenLibdeflate(benchmark::State& state, const std::string& archivePath, std::uint32_t count) {
  const std::u16string path = Widen(archivePath);
  zipgfx::CUnzip archive;
  if (!archive.Open(AsWide(path))) return state.SkipWithError("CUnzip::Open failed");
  const std::vector<std::u16string> names = DeflatedNames(archive, count);
  // A mapping of the same archive, from which the compressed bytes are read directly; the CUnzip
  // object supplies only the directory entries.
  const MappedFile file(archivePath);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::size_t extracted = 0;
  for (auto _ : state) {
    extracted = 0;
    for (const std::u16string& name : names) {
      zipgfx::WideString folded(AsWide(name));
      zipgfx::FoldName(&folded);
      const zipgfx::INTERNAL_FILE_INFO* header = archive.GetNameIndex().Find(folded.data(), folded.size());
      if (header == nullptr) continue;
      // The workloads' archives have no prefix.
      const std::uint8_t* local = file.data() + header->localHeaderOffset.Get();
      // The data follows the local header's 30 fixed bytes, the name and the extra field, whose
      // lengths are little-endian at 26 and 28. Bytes 44 and 1 give 44 | 1 << 8 = 300; with no
      // extra field the data then starts at local + 330. The lengths come from the local header
      // because its extra field may differ from the directory's.
      const std::uint8_t* data = local + 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
      // The sizes and the CRC are taken from the directory entry, since a local header may leave
      // them zero and put them after the data.
      const std::uint32_t size = header->uncompressedSize.Get();
      auto* out = static_cast<std::uint8_t*>(std::malloc(size));
      std::size_t produced = 0;
      // Each step depends on the one before: no inflating into a null buffer, and no CRC unless
      // inflating succeeded and set produced.
      const bool ok = out != nullptr &&
                      libdeflate_deflate_decompress(decompressor, data, header->compressedSize.Get(), out, size,
                                                    &produced) == LIBDEFLATE_SUCCESS &&
                      zipgfx::UpdateCrc32(0, out, produced) == header->crc32.Get();
      benchmark::DoNotOptimize(out);
      extracted += ok;
      // Reached on success and failure alike; free accepts the null pointer of a failed malloc.
      std::free(out);
    }
  }
  libdeflate_free_decompressor(decompressor);
  Check(state, extracted == names.size(), "libdeflate missed entries");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

}  // namespace

// RegisterBenchmark keeps copies of the name and the arguments, so the local strings and
// temporaries here may go away before the benchmarks run. The names before the slash group the
// figures that belong together.
void RegisterArchiveBenchmarks(const Workloads& w) {
  using benchmark::RegisterBenchmark;
  const std::string name = w.largeEntryName;
  std::uint32_t crc;
  {
    const MappedFile file(w.storedArchive);
    // This one CRC also serves the deflated run below, so both archives must hold the same content
    // in their first entry. The block ends the mapping before anything is registered.
    crc = LocateFirstEntry(file).crc;
  }
  const auto large = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };

  large(RegisterBenchmark("deflated/zipgfx_UnzipFile", ZipgfxUnzipFile, w.deflatedArchive, name, crc));
  // The last argument is freshBuffer: true here, and false for the warm_buffer variant that
  // follows.
  large(RegisterBenchmark("deflated/zlib_one_shot", ZlibOneShot, w.deflatedArchive, true));
  large(RegisterBenchmark("deflated/zlib_one_shot_warm_buffer", ZlibOneShot, w.deflatedArchive, false));
  large(RegisterBenchmark("deflated/libdeflate", LibdeflateOneShot, w.deflatedArchive));
  large(RegisterBenchmark("deflated/minizip", MinizipExtract, w.deflatedArchive, name));
  large(RegisterBenchmark("deflated/libzip", LibzipExtract, w.deflatedArchive, name));

  large(RegisterBenchmark("stored/zipgfx_UnzipFile", ZipgfxUnzipFile, w.storedArchive, name, crc));
  large(RegisterBenchmark("stored/memcpy_then_crc32", MemcpyThenCrc32, w.storedArchive, true));
  large(RegisterBenchmark("stored/memcpy_then_crc32_warm_buffer", MemcpyThenCrc32, w.storedArchive, false));
  large(RegisterBenchmark("stored/minizip", MinizipExtract, w.storedArchive, name));
  large(RegisterBenchmark("stored/libzip", LibzipExtract, w.storedArchive, name));

  // The counts are picked by position in kSmallCounts, so changing its order changes which sizes
  // the slower case-insensitive workloads get.
  const std::uint32_t all = kSmallCounts[0], mid = kSmallCounts[1], few = kSmallCounts[2];
  const std::string allPath = w.SmallArchive(all), midPath = w.SmallArchive(mid), fewPath = w.SmallArchive(few);
  const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
  // The entry count becomes part of each name, so figures for different archive sizes stay apart:
  // 1000 entries would give "/1000".
  const std::string n = "/" + std::to_string(all);
  ms(RegisterBenchmark(("open/zipgfx_OpenZipFile" + n).c_str(), ZipgfxOpen, allPath, all));
  ms(RegisterBenchmark(("open/zipgfx_OpenZipFile/" + std::to_string(kZip64Count)).c_str(), ZipgfxOpen, w.Zip64Archive(),
                       kZip64Count));
  ms(RegisterBenchmark(("open/libzip_zip_open" + n).c_str(), LibzipOpen, allPath));
  ms(RegisterBenchmark(("lookup/zipgfx_any_case" + n).c_str(), ZipgfxLookup, allPath, all, false));
  // The last argument is missing: true asks for the altered names and expects no hits.
  ms(RegisterBenchmark(("lookup/zipgfx_missing" + n).c_str(), ZipgfxLookup, allPath, all, true));
  ms(RegisterBenchmark(("lookup/zipgfx_UnzipFile_missing" + n).c_str(), ZipgfxUnzipFileMissing, allPath, all));
  ms(RegisterBenchmark(("lookup/libzip_exact_case" + n).c_str(), LibzipLookup, allPath, all, false));
  ms(RegisterBenchmark(("lookup/libzip_nocase/" + std::to_string(mid)).c_str(), LibzipLookup, midPath, mid, true));
  ms(RegisterBenchmark(("lookup/zipgfx_any_case/" + std::to_string(mid)).c_str(), ZipgfxLookup, midPath, mid, false));

  ms(RegisterBenchmark(("extract_small/zipgfx_UnzipFile" + n).c_str(), ZipgfxExtractSmall, allPath, all));
  ms(RegisterBenchmark(("extract_small/lookup_then_libdeflate" + n).c_str(), LookupThenLibdeflate, allPath, all));

  ms(RegisterBenchmark(("extract_all/zipgfx" + n).c_str(), ZipgfxExtractAll, allPath, all));
  ms(RegisterBenchmark(("extract_all/libzip_exact_case" + n).c_str(), LibzipExtractAll, allPath, all, false));
  // The same workload on the two smaller archives gives figures to set beside the libzip_nocase
  // and minizip_nocase runs at those counts.
  for (const auto& [count, path] : {std::pair{mid, midPath}, std::pair{few, fewPath}}) {
    ms(RegisterBenchmark(("extract_all/zipgfx/" + std::to_string(count)).c_str(), ZipgfxExtractAll, path, count));
  }
  ms(RegisterBenchmark(("extract_all/libzip_nocase/" + std::to_string(mid)).c_str(), LibzipExtractAll, midPath, mid,
                       true));
  ms(RegisterBenchmark(("extract_all/minizip_nocase/" + std::to_string(few)).c_str(), MinizipExtractAll, fewPath, few));
}

}  // namespace zipgfx_bench
