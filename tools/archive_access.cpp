/*
 * Wraps the archive exports so that every handle comes back inside an owner carrying its matching
 * release function. A null result from an export becomes an empty owner plus a message in error,
 * so callers test the owner and leave error alone on success.
 */
#include "archive_access.h"

namespace zipgfx::tool {

Archive OpenArchive(const Exports& exports, const std::wstring& path, std::wstring* error) {
  Archive archive(exports.openZipFile(path.c_str()), ArchiveCloser{exports.closeZipFile});
  if (!archive) *error = L"cannot open archive " + path;
  return archive;
}

Buffer ExtractEntry(const Exports& exports, HZIPARCHIVE archive, const std::wstring& path, const std::wstring& entry,
                    DWORD* size, std::wstring* error) {
  Buffer buffer(exports.unzipFile(archive, entry.c_str(), size), BufferCloser{exports.closeFile});
  if (!buffer) {
    *error = L"cannot extract " + entry + L" from archive " + path + L": no such entry, or its data is damaged";
  }
  return buffer;
}

Bitmap LoadBitmapEntry(const Exports& exports, HZIPARCHIVE archive, const std::wstring& path, const std::wstring& entry,
                       bool convert, LONG* width, LONG* height, std::wstring* error) {
  DWORD size = 0;
  // Only success matters here: the extracted bytes and size go unused, and the temporary Buffer is
  // released before the bitmap is loaded from the same entry.
  if (!ExtractEntry(exports, archive, path, entry, &size, error))
    return Bitmap(nullptr, BitmapCloser{exports.closeBitmap});
  Bitmap bitmap(exports.unzipBitmap(archive, entry.c_str(), width, height, convert ? TRUE : FALSE),
                BitmapCloser{exports.closeBitmap});
  if (!bitmap) *error = L"cannot load " + entry + L" from archive " + path + L" as a bitmap";
  return bitmap;
}

}  // namespace zipgfx::tool
