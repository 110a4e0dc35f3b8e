#include "bitmap/unzip_bmp.h"

#include "bmp/bmp_header.h"

namespace zipgfx {

// The kept entry goes first, then the CUnzip part releases the archive.
CUnzipBmp::~CUnzipBmp() { FreeBmp(); }

BOOL CUnzipBmp::LoadBmp(LPCWSTR name, LONG* width, LONG* height) {
  *width = 0;
  *height = 0;
  FreeBmp();
  if (!IsMapped()) return FALSE;
  DWORD size = 0;
  keptBmp_.reset(ExtractFile(name, &size));
  if (!keptBmp_) return FALSE;
  keptBmpSize_ = size;
  // Width and height are only read from an entry that holds the whole header.
  std::int32_t storedWidth = 0, storedHeight = 0;
  if (!ReadBmpDimensions(KeptEntry(), &storedWidth, &storedHeight)) return FALSE;
  *width = storedWidth;
  *height = storedHeight;
  return TRUE;
}

void CUnzipBmp::FreeBmp() {
  keptBmp_.reset();
  keptBmpSize_ = 0;
}

const BYTE* CUnzipBmp::GetBmpData() const { return keptBmp_.get(); }

const BYTE* CUnzipBmp::GetBmpBits() const {
  if (!IsMapped() || !keptBmp_) return nullptr;
  BmpHeader header;
  if (ParseBmpHeader(KeptEntry(), &header) != BmpCheck::kOk) return nullptr;
  if (!IsHandedOverRaw(header.layout) || header.pixelOffset >= keptBmpSize_) return nullptr;
  return keptBmp_.get() + header.pixelOffset;
}

ByteReader CUnzipBmp::KeptEntry() const { return ByteReader(keptBmp_.get(), keptBmp_ ? keptBmpSize_ : 0); }

}  // namespace zipgfx
