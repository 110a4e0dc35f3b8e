// Taking entries and bitmaps out of an archive through the exports, with the
// message a user sees when that fails.
#pragma once

#include <string>

#include "library.h"

namespace zipgfx::tool {

Archive OpenArchive(const Exports& exports, const std::wstring& path, std::wstring* error);

Buffer ExtractEntry(const Exports& exports, HZIPARCHIVE archive, const std::wstring& path, const std::wstring& entry,
                    DWORD* size, std::wstring* error);

// UnzipBitmap with the conversion flag convert. The entry is extracted first, so
// that a missing entry is told from one that is not a BMP the library loads.
Bitmap LoadBitmapEntry(const Exports& exports, HZIPARCHIVE archive, const std::wstring& path, const std::wstring& entry,
                       bool convert, LONG* width, LONG* height, std::wstring* error);

}  // namespace zipgfx::tool
