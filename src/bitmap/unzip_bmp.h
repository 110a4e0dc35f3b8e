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
  // extract, does not begin with "BM" or is shorter than the 54 bytes of its headers
  // (the whole info header for the OS/2 headers shorter than 40 bytes).
  // A refused entry stays kept until the next load or release.
  virtual BOOL LoadBmp(LPCWSTR name, LONG* width, LONG* height);
  virtual void FreeBmp();
  // The kept BMP entry, or null.
  virtual const BYTE* GetBmpData() const;
  // The first pixel row of the kept entry when it holds 16-bit rows or 24-bit BI_RGB
  // rows; null when the archive is not open or the header does not check out.
  virtual const BYTE* GetBmpBits() const;

  // The kept entry with its length, for reads that must stay inside it; empty when
  // nothing is kept.
  ByteReader KeptEntry() const;

 private:
  struct ReleaseExtractedBuffer {
    void operator()(BYTE* buffer) const { delete[] buffer; }
  };
  std::unique_ptr<BYTE[], ReleaseExtractedBuffer> keptBmp_;
  DWORD keptBmpSize_ = 0;
};

}  // namespace zipgfx
