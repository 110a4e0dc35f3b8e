// The file-mapping calls for the fuzz targets. A view is a heap block of exactly the
// file's size rather than pages of a mapping: a page-granular mapping reads the bytes
// past the end of the file as zeros up to the next page, so an over-read by a few
// bytes would pass unseen, while AddressSanitizer reports any byte outside the block.
#include "heap_file_mapping.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
std::atomic<std::size_t> openObjects{0};

enum class HandleKind { kFile, kMapping };

struct HeapHandle {
  HandleKind kind;
  std::uint8_t* bytes;  // the whole file, from malloc; shared by a file and its mapping
  std::size_t size;
  std::atomic<int>* references;
};

HeapHandle* AsHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<HeapHandle*>(handle);
}

void Release(HeapHandle* handle) {
  if (--*handle->references == 0) {
    std::free(handle->bytes);
    delete handle->references;
  }
  delete handle;
  --openObjects;
}

bool ReadWholeFile(const std::string& path, std::uint8_t** bytes, std::size_t* size) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return false;
  }
  *size = static_cast<std::size_t>(info.st_size);
  // malloc(0) may return null; one spare byte keeps a block, never read.
  *bytes = static_cast<std::uint8_t*>(std::malloc(*size == 0 ? 1 : *size));
  std::size_t done = 0;
  while (*bytes != nullptr && done < *size) {
    ssize_t got = pread(descriptor, *bytes + done, *size - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(descriptor);
  if (*bytes == nullptr || done != *size) {
    std::free(*bytes);
    return false;
  }
  return true;
}

}  // namespace

namespace zipgfx_fuzz {
std::size_t CountOpenMappingObjects() { return openObjects; }
}  // namespace zipgfx_fuzz

void SetLastError(DWORD error) { lastError = error; }
DWORD GetLastError() { return lastError; }

HANDLE CreateFileW(LPCWSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
  // The targets open paths they made themselves, which are ASCII.
  std::string narrow;
  for (std::size_t i = 0; path != nullptr && path[i] != 0; ++i) {
    if (path[i] >= 0x80)
      path = nullptr;
    else
      narrow.push_back(static_cast<char>(path[i]));
  }
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  if (path == nullptr || disposition != OPEN_EXISTING || !ReadWholeFile(narrow, &bytes, &size)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  ++openObjects;
  return new HeapHandle{HandleKind::kFile, bytes, size, new std::atomic<int>(1)};
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  HeapHandle* handle = AsHandle(file);
  if (handle == nullptr || handle->kind != HandleKind::kFile) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(std::uint64_t{handle->size} >> 32);
  return static_cast<DWORD>(handle->size);
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD, DWORD, LPCWSTR) {
  HeapHandle* handle = AsHandle(file);
  if (handle == nullptr || handle->kind != HandleKind::kFile || protect != PAGE_READONLY) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++*handle->references;
  ++openObjects;
  return new HeapHandle{HandleKind::kMapping, handle->bytes, handle->size, handle->references};
}

// Each view is its own copy, so that it can be checked on its own, and freed by
// UnmapViewOfFile.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  HeapHandle* handle = AsHandle(mapping);
  if (handle == nullptr || handle->kind != HandleKind::kMapping || access != FILE_MAP_READ || offsetHigh != 0 ||
      offsetLow != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bytes == 0) bytes = handle->size;
  if (bytes == 0 || bytes > handle->size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* view = std::malloc(bytes);
  if (view == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(view, handle->bytes, bytes);
  ++openObjects;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  if (view == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::free(const_cast<void*>(view));
  --openObjects;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  HeapHandle* heap = AsHandle(handle);
  if (heap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Release(heap);
  return TRUE;
}
