#include "bitmap/unzip_bmp.h"

namespace zipgfx {

// The kept entry goes first, then the CUnzip part releases the archive.
CUnzipBmp::~CUnzipBmp() { FreeBmp(); }

BOOL CUnzipBmp::LoadBmp(LPCWSTR, LONG* width, LONG* height) {
  *width = 0;
  *height = 0;
  FreeBmp();
  return FALSE;
}

void CUnzipBmp::FreeBmp() {
  keptBmp_.reset();
  keptBmpSize_ = 0;
}

const BYTE* CUnzipBmp::GetBmpData() const { return keptBmp_.get(); }

const BYTE* CUnzipBmp::GetBmpBits() const { return nullptr; }

}  // namespace zipgfx
