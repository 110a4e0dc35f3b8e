// CUnzipBmp: an archive that also loads BMP entries. The archive handle of the
// exports is one of these.
#pragma once

#include <memory>

#include "archive/unzip.h"

namespace zipgfx {

class CUnzipBmp : public CUnzip {
 public:
  CUnzipBmp() = default;
  ~CUnzipBmp() override;

  // Extracts the BMP entry name and keeps it; width and height receive biWidth and
  // biHeight. False (both 0) when the archive is not open, the entry does not
  // extract or does not begin with "BM".
  virtual BOOL LoadBmp(LPCWSTR name, LONG* width, LONG* height);
  virtual void FreeBmp();
  // The kept BMP entry, or null.
  virtual const BYTE* GetBmpData() const;
  // The first pixel row of the kept entry when it can be handed over as 16-bit rows.
  virtual const BYTE* GetBmpBits() const;

 private:
  struct ReleaseExtractedBuffer {
    void operator()(BYTE* buffer) const { delete[] buffer; }
  };
  std::unique_ptr<BYTE[], ReleaseExtractedBuffer> keptBmp_;
  DWORD keptBmpSize_ = 0;
};

}  // namespace zipgfx
