// Arbitrary bytes as an archive file: open it, extract every indexed entry by each of
// its keys (its name, and a second reading of it) and by the key with its letter case
// swapped, walk ExtractNextFile to the end, and close. Besides the sanitizers' own
// findings, an input fails when an extraction hands out bytes that do not match the
// central header's size (with its ZIP64 extra field) and CRC-32, when the two spellings
// of a key give different results, when the iteration visits another number of entries
// than the index holds names, or when closing leaves anything open.
#include <zipgfx.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "archive/extra_fields.h"
#include "archive/name_index.h"
#include "bitmap/unzip_bmp.h"
#include "heap_file_mapping.h"
#include "memory_file.h"

namespace {

using zipgfx::INTERNAL_FILE_INFO;
using zipgfx::NameIndex;
using zipgfx::WideString;

// Swaps ASCII and Latin-1 letters between the cases; other characters stay.
WideString SwapCase(const WideString& name) {
  WideString swapped = name;
  for (WCHAR& c : swapped) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
      c = static_cast<WCHAR>(c - 0x20);
    else if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      c = static_cast<WCHAR>(c + 0x20);
  }
  return swapped;
}

struct Extracted {
  BYTE* bytes;
  DWORD size;
};

// A delivered entry is exactly the size and CRC-32 its central header states. An indexed
// header lies in the file with its name and extra field.
void CheckDelivered(const Extracted& result, const INTERNAL_FILE_INFO* header) {
  if (result.bytes == nullptr) return;
  const std::uint8_t* extra =
      reinterpret_cast<const std::uint8_t*>(header) + sizeof(INTERNAL_FILE_INFO) + header->fileNameLength.Get();
  zipgfx::ENTRY_SIZES sizes;
  if (!zipgfx::ResolveCentralSizes(*header, zipgfx::ByteReader(extra, header->extraFieldLength.Get()), &sizes)) {
    __builtin_trap();
  }
  if (result.size != sizes.uncompressedSize) __builtin_trap();
  if (crc32(0, result.bytes, result.size) != header->crc32.Get()) __builtin_trap();
}

bool SameResult(const Extracted& a, const Extracted& b) {
  if ((a.bytes == nullptr) != (b.bytes == nullptr)) return false;
  if (a.bytes == nullptr) return true;
  return a.size == b.size && std::memcmp(a.bytes, b.bytes, a.size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zipgfx_fuzz::MemoryFile file;
  file.Write(data, size);

  HZIPARCHIVE archive = OpenZipFile(file.Path());
  if (archive == nullptr) {
    if (zipgfx_fuzz::CountOpenMappingObjects() != 0) __builtin_trap();
    return 0;
  }
  auto* object = reinterpret_cast<zipgfx::CUnzipBmp*>(archive);
  const NameIndex& index = object->GetNameIndex();

  std::vector<std::pair<WideString, const INTERNAL_FILE_INFO*>> entries;
  std::size_t names = 0;
  NameIndex::Position position = index.IsEmpty() ? NameIndex::kEnd : index.Start();
  while (position != NameIndex::kEnd && entries.size() <= index.Count()) {
    WideString name;
    const INTERNAL_FILE_INFO* header = nullptr;
    NameIndex::KeyKind kind = NameIndex::KeyKind::kName;
    index.GetNext(&position, &name, &header, &kind);
    names += kind == NameIndex::KeyKind::kName;
    entries.emplace_back(std::move(name), header);
  }
  if (entries.size() != index.Count()) __builtin_trap();

  for (const auto& [name, header] : entries) {
    Extracted first{nullptr, 0};
    first.bytes = UnzipFile(archive, name.c_str(), &first.size);
    CheckDelivered(first, header);
    Extracted swapped{nullptr, 0};
    swapped.bytes = UnzipFile(archive, SwapCase(name).c_str(), &swapped.size);
    CheckDelivered(swapped, header);
    if (!SameResult(first, swapped)) __builtin_trap();
    CloseFile(first.bytes);
    CloseFile(swapped.bytes);
  }

  // The walk by position visits each entry indexed under a name once, then stops
  // without touching the name.
  std::size_t visited = 0;
  for (BOOL restart = TRUE;; restart = FALSE) {
    WideString name;
    DWORD extractedSize = 0;
    BYTE* bytes = object->ExtractNextFile(&name, &extractedSize, restart);
    if (name.empty()) {
      if (bytes != nullptr) __builtin_trap();
      break;
    }
    if (++visited > names) __builtin_trap();
    delete[] bytes;
  }
  if (visited != names) __builtin_trap();

  DWORD ignored = 0;
  if (UnzipFile(archive, nullptr, &ignored) != nullptr) __builtin_trap();
  CloseZipFile(archive);
  if (zipgfx_fuzz::CountOpenMappingObjects() != 0) __builtin_trap();
  return 0;
}
