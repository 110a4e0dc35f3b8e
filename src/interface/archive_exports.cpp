// The archive exports. No exception crosses them: a failed allocation anywhere
// below becomes the null result.
#include <zipgfx.h>

#include <memory>
#include <new>

#include "bitmap/unzip_bmp.h"

using zipgfx::CUnzipBmp;

namespace {

CUnzipBmp* FromHandle(HZIPARCHIVE archive) { return reinterpret_cast<CUnzipBmp*>(archive); }

}  // namespace

extern "C" HZIPARCHIVE WINAPI OpenZipFile(LPCWSTR path) {
  try {
    // The unique_ptr owns the archive until release(), so an Open that fails or throws destroys
    // it; only an opened archive becomes a handle.
    std::unique_ptr<CUnzipBmp> archive(new (std::nothrow) CUnzipBmp());
    if (!archive || !archive->Open(path)) return nullptr;
    return reinterpret_cast<HZIPARCHIVE>(archive.release());
  } catch (...) {
    return nullptr;
  }
}

extern "C" void WINAPI CloseZipFile(HZIPARCHIVE archive) {
  if (archive == nullptr) return;
  CUnzipBmp* object = FromHandle(archive);
  object->Close();
  delete object;
}

extern "C" BYTE* WINAPI UnzipFile(HZIPARCHIVE archive, LPCWSTR name, DWORD* size) {
  DWORD ignored = 0;
  // A null size is redirected to a local, which makes the count optional, and zeroing it before
  // the handle check lets a null archive report 0.
  if (size == nullptr) size = &ignored;
  *size = 0;
  if (archive == nullptr) return nullptr;
  try {
    return FromHandle(archive)->ExtractFile(name, size);
  } catch (...) {
    return nullptr;
  }
}

// Pairs with UnzipFile, whose buffers must come back here rather than to the host's own allocator;
// null does nothing.
extern "C" void WINAPI CloseFile(BYTE* buffer) { delete[] buffer; }
