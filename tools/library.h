// zipgfx.dll as a host sees it: loaded at run time with LoadLibraryW and its sixteen
// exports resolved by their plain names, each called through a pointer of the type
// that zipgfx.h declares. The program never links the import library.
#pragma once

#include <windows.h>
#include <zipgfx.h>

#include <memory>
#include <string>
#include <type_traits>

namespace zipgfx::tool {

struct Exports {
  decltype(&::OpenZipFile) openZipFile = nullptr;
  decltype(&::CloseZipFile) closeZipFile = nullptr;
  decltype(&::UnzipFile) unzipFile = nullptr;
  decltype(&::CloseFile) closeFile = nullptr;
  decltype(&::UnzipBitmap) unzipBitmap = nullptr;
  decltype(&::CloseBitmap) closeBitmap = nullptr;
  decltype(&::DrawImage) drawImage = nullptr;
  decltype(&::DrawImageTransparent) drawImageTransparent = nullptr;
  decltype(&::DrawImageTransparentEx) drawImageTransparentEx = nullptr;
  decltype(&::DrawImage2) drawImage2 = nullptr;
  decltype(&::DrawImageTransparent2) drawImageTransparent2 = nullptr;
  decltype(&::DrawImageTransparentEx2) drawImageTransparentEx2 = nullptr;
  decltype(&::DrawImageWithClip) drawImageWithClip = nullptr;
  decltype(&::DrawImageTransparentWithClip) drawImageTransparentWithClip = nullptr;
  decltype(&::DrawImageTransparentExWithClip) drawImageTransparentExWithClip = nullptr;
  decltype(&::GradientFillRect) gradientFillRect = nullptr;
};

class Library {
 public:
  Library() = default;
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads zipgfx.dll from the program's own folder, so that the DLL shipped beside
  // the program is the one tried, and resolves every export. On failure error says why.
  bool Load(std::wstring* error);
  const Exports& Get() const { return exports_; }

 private:
  HMODULE module_ = nullptr;
  Exports exports_;
};

// Owners that hand what the library made back through its own release exports.
struct ArchiveCloser {
  decltype(&::CloseZipFile) close;
  void operator()(HZIPARCHIVE archive) const { close(archive); }
};
struct BufferCloser {
  decltype(&::CloseFile) close;
  void operator()(BYTE* buffer) const { close(buffer); }
};
struct BitmapCloser {
  decltype(&::CloseBitmap) close;
  void operator()(HBITMAP bitmap) const { close(bitmap); }
};
using Archive = std::unique_ptr<std::remove_pointer_t<HZIPARCHIVE>, ArchiveCloser>;
using Buffer = std::unique_ptr<BYTE, BufferCloser>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapCloser>;

}  // namespace zipgfx::tool
