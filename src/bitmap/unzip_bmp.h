// CUnzipBmp: an archive that also loads BMP entries. The archive handle of the
// exports is one of these.
#pragma once

#include <cstdint>

#include "archive/entry_buffer.h"
#include "archive/unzip.h"

namespace zipgfx {

// The most memory the inflate buffer keeps from one BMP entry to the next: a larger
// one, which only an entry of more than 16 MiB needs (a 24-bit picture of about
// 2,360 x 2,360), is released once that entry's bitmap is made.
constexpr std::uint32_t kKeptInflateBufferBound = 16u << 20;

class CUnzipBmp : public CUnzip {
 public:
  CUnzipBmp() = default;
  ~CUnzipBmp() override;

  // The kept entry and the inflate buffer go first, then the archive.
  void Close() override;

  // Extracts the BMP entry name and keeps it; width and height receive biWidth and
  // biHeight. False (both 0) when the archive is not open, the entry does not
  // extract, does not begin with "BM" or is shorter than the 54 bytes of its headers
  // (the whole info header for the OS/2 headers shorter than 40 bytes).
  // A refused entry stays kept until the next load or release. The kept entry is the
  // stored entry's bytes in the mapped view, or the deflated entry inflated into a
  // buffer that the archive keeps for the next one: no copy of it is made.
  virtual BOOL LoadBmp(LPCWSTR name, LONG* width, LONG* height);
  virtual void FreeBmp();
  // The kept BMP entry, or null.
  virtual const BYTE* GetBmpData() const;
  // The first pixel row of the kept entry when it holds 16-bit rows or 24-bit BI_RGB
  // rows; null when the archive is not open or the header does not check out.
  virtual const BYTE* GetBmpBits() const;

  // The kept entry with its length, for reads that must stay inside it; empty when
  // nothing is kept.
  ByteReader KeptEntry() const { return keptBmp_; }
  // Releases the kept entry and the inflate buffer when the buffer holds more than
  // kKeptInflateBufferBound: for the end of a load.
  void ReleaseLargeInflateBuffer();

 private:
  ByteReader keptBmp_;
  EntryBuffer inflated_;
};

}  // namespace zipgfx
