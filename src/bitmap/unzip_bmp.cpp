#include "bitmap/unzip_bmp.h"

#include "bmp/bmp_header.h"

namespace zipgfx {

// The kept entry goes first, then the CUnzip part releases the archive.
CUnzipBmp::~CUnzipBmp() { FreeBmp(); }

void CUnzipBmp::Close() {
  FreeBmp();
  inflated_.Release();
  CUnzip::Close();
}

BOOL CUnzipBmp::LoadBmp(LPCWSTR name, LONG* width, LONG* height) {
  *width = 0;
  *height = 0;
  FreeBmp();
  if (!IsMapped()) return FALSE;
  keptBmp_ = ExtractFileInPlace(name, &inflated_);
  if (keptBmp_.Data() == nullptr) return FALSE;
  // Width and height are only read from an entry that holds the whole header.
  std::int32_t storedWidth = 0, storedHeight = 0;
  if (!ReadBmpDimensions(keptBmp_, &storedWidth, &storedHeight)) return FALSE;
  *width = storedWidth;
  *height = storedHeight;
  return TRUE;
}

// The bytes stay where they are, in the view or the inflate buffer.
void CUnzipBmp::FreeBmp() { keptBmp_ = ByteReader(); }

void CUnzipBmp::ReleaseLargeInflateBuffer() {
  if (inflated_.Capacity() <= kKeptInflateBufferBound) return;
  FreeBmp();
  inflated_.Release();
}

const BYTE* CUnzipBmp::GetBmpData() const { return keptBmp_.Data(); }

const BYTE* CUnzipBmp::GetBmpBits() const {
  if (!IsMapped() || keptBmp_.Data() == nullptr) return nullptr;
  BmpHeader header;
  if (ParseBmpHeader(keptBmp_, &header) != BmpCheck::kOk) return nullptr;
  if (!IsHandedOverRaw(header.layout) || header.pixelOffset >= keptBmp_.Size()) return nullptr;
  return keptBmp_.Data() + header.pixelOffset;
}

}  // namespace zipgfx
