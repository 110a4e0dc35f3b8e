#include "archive/mapped_file.h"

namespace zipgfx {

OpenCheck MappedFile::Map(LPCWSTR path) {
  Reset();
  // Each step needs the one before it; whatever was acquired goes at the one exit,
  // with the reason of the step that failed.
  OpenCheck refusal = OpenCheck::kNoPath;
  if (path != nullptr) {
    file_.Reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr));
    refusal = OpenCheck::kCannotOpenFile;
  }
  DWORD sizeHigh = 0;
  if (file_.IsValid()) {
    // INVALID_FILE_SIZE is both the failure mark and the low half of a real size, such
    // as that of a file of 4,294,967,295 bytes: only the last-error value tells them
    // apart. It is cleared first, in case a system leaves it as it was on success.
    SetLastError(NO_ERROR);
    size_ = GetFileSize(file_.Get(), &sizeHigh);
    if (size_ == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
      size_ = 0;
    } else {
      refusal = sizeHigh != 0 ? OpenCheck::kFileTooLarge : size_ == 0 ? OpenCheck::kEmptyFile : OpenCheck::kCannotMap;
    }
  }
  if (size_ != 0 && sizeHigh == 0) {
    mapping_.Reset(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  }
  if (mapping_.IsValid()) {
    view_.Reset(static_cast<const BYTE*>(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, size_)));
  }
  if (IsMapped()) return OpenCheck::kOk;
  Reset();
  return refusal;
}

void MappedFile::Reset() {
  view_.Reset();
  mapping_.Reset();
  file_.Reset();
  size_ = 0;
}

}  // namespace zipgfx
