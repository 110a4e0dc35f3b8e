#include "archive/mapped_file.h"

namespace zipgfx {

bool MappedFile::Map(LPCWSTR path) {
  Reset();
  // Each step needs the one before it; whatever was acquired goes at the one exit.
  if (path != nullptr) {
    file_.Reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  DWORD sizeHigh = 0;
  if (file_.IsValid()) size_ = GetFileSize(file_.Get(), &sizeHigh);
  if (size_ != 0 && size_ != INVALID_FILE_SIZE && sizeHigh == 0) {
    mapping_.Reset(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  }
  if (mapping_.IsValid()) {
    view_.Reset(static_cast<const BYTE*>(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, size_)));
  }
  if (IsMapped()) return true;
  Reset();
  return false;
}

void MappedFile::Reset() {
  view_.Reset();
  mapping_.Reset();
  file_.Reset();
  size_ = 0;
}

}  // namespace zipgfx
