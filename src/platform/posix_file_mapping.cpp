// The file-mapping calls over POSIX open, fstat and mmap. They serve the native
// builds only (the tests, and the check command's zipgfx): POSIX has no share modes,
// so another process may write to or truncate an archive while it is mapped. Writes
// show through the view; after a truncation the rest of the last remaining page reads
// as zeros, and touching a page wholly past the new end raises SIGBUS. (On Windows the
// share mode refuses both while it is open.)
#include <windows.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIPGFX_ADDRESS_SANITIZER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define ZIPGFX_ADDRESS_SANITIZER 1
#endif
#if defined(ZIPGFX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

enum class HandleKind { kFile, kMapping };

struct PosixHandle {
  HandleKind kind;
  int descriptor;
  std::uint64_t size;
};

// munmap needs the length, which UnmapViewOfFile is not given.
std::mutex viewsLock;
std::map<const void*, std::size_t>& MappedViews() {
  static std::map<const void*, std::size_t> views;
  return views;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

PosixHandle* AsHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<PosixHandle*>(handle);
}

// UTF-16 path to UTF-8; unpaired surrogates make the path unusable.
bool PathToUtf8(LPCWSTR path, std::string* out) {
  for (std::size_t i = 0; path[i] != 0; ++i) {
    std::uint32_t c = path[i];
    if (c >= 0xD800 && c <= 0xDBFF && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// The bytes after the file's end up to the end of its last page are mapped (as zeros),
// so a read past the end would go unnoticed; under AddressSanitizer they are poisoned.
void SetViewTailPoisoned(const void* view, std::size_t bytes, bool poisoned) {
#if defined(ZIPGFX_ADDRESS_SANITIZER)
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t tail = (page - bytes % page) % page;
  const char* end = static_cast<const char*>(view) + bytes;
  if (poisoned) {
    ASAN_POISON_MEMORY_REGION(end, tail);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(end, tail);
  }
#else
  (void)view, (void)bytes, (void)poisoned;
#endif
}

}  // namespace

void SetLastError(DWORD error) { lastError = error; }
DWORD GetLastError() { return lastError; }

HANDLE CreateFileW(LPCWSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
  std::string utf8;
  if (path == nullptr || disposition != OPEN_EXISTING || !PathToUtf8(path, &utf8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int descriptor = open(utf8.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat info;
  // Like CreateFileW without backup semantics: a folder is not a file.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* handle =
      new (std::nothrow) PosixHandle{HandleKind::kFile, descriptor, static_cast<std::uint64_t>(info.st_size)};
  if (handle == nullptr) {
    close(descriptor);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  PosixHandle* handle = AsHandle(file);
  if (handle == nullptr || handle->kind != HandleKind::kFile) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(handle->size >> 32);
  // Like Windows: a size whose low half is the failure mark comes with NO_ERROR, which
  // is how a caller tells it from a failure.
  if (static_cast<DWORD>(handle->size) == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return static_cast<DWORD>(handle->size);
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD, DWORD, LPCWSTR) {
  PosixHandle* handle = AsHandle(file);
  if (handle == nullptr || handle->kind != HandleKind::kFile || protect != PAGE_READONLY) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Like Windows, a mapping stays usable after its file handle is closed.
  int descriptor = fcntl(handle->descriptor, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  auto* mapping = new (std::nothrow) PosixHandle{HandleKind::kMapping, descriptor, handle->size};
  if (mapping == nullptr) {
    close(descriptor);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return mapping;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  PosixHandle* handle = AsHandle(mapping);
  if (handle == nullptr || handle->kind != HandleKind::kMapping || access != FILE_MAP_READ || offsetHigh != 0 ||
      offsetLow != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bytes == 0) bytes = static_cast<std::size_t>(handle->size);
  if (bytes == 0 || bytes > handle->size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* view = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, handle->descriptor, 0);
  if (view == MAP_FAILED) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  // A view whose length cannot be recorded could never be unmapped: give it back and
  // fail as MapViewOfFile does, without an exception.
  try {
    std::lock_guard<std::mutex> guard(viewsLock);
    MappedViews()[view] = bytes;
  } catch (const std::bad_alloc&) {
    munmap(view, bytes);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetViewTailPoisoned(view, bytes, true);
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  std::size_t bytes = 0;
  {
    std::lock_guard<std::mutex> guard(viewsLock);
    auto found = MappedViews().find(view);
    if (found == MappedViews().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    bytes = found->second;
    MappedViews().erase(found);
  }
  SetViewTailPoisoned(view, bytes, false);
  return munmap(const_cast<void*>(view), bytes) == 0 ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE handle) {
  PosixHandle* posix = AsHandle(handle);
  if (posix == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  close(posix->descriptor);
  delete posix;
  return TRUE;
}
