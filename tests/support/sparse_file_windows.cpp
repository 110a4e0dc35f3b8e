#include <windows.h>
#include <winioctl.h>

#include "support/sparse_file.h"
#include "support/test_files.h"

namespace zipgfx_test {
namespace {

bool MoveTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool WriteSparseFile(const std::string& path, const Bytes& bytes, std::uint64_t offset, std::uint64_t size) {
  HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // NTFS leaves the unwritten part a hole only in a sparse file; wine's files are kept
  // sparse by the file system beneath, whatever this call says.
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  DWORD written = 0;
  LARGE_INTEGER actual{};
  const bool ok = MoveTo(file, size) && SetEndOfFile(file) && MoveTo(file, offset) &&
                  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && GetFileSizeEx(file, &actual) &&
                  static_cast<std::uint64_t>(actual.QuadPart) == size;
  return CloseHandle(file) != 0 && ok;
}

std::uint64_t FreeSpaceAt(const std::string& path) {
  // The call takes a folder, not a file.
  const std::size_t separator = path.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(ToWide(folder).c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

}  // namespace zipgfx_test
