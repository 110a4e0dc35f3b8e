/*
 * Loads zipgfx.dll from the running program's folder and fills a table of function pointers from
 * its exports. Load builds the full path, loads the module, then looks up each export by name and
 * stops at the first that is missing. The table is usable only after Load returns true, and only
 * while the Library lives, because its destructor unloads the code the pointers lead to.
 */
#include "library.h"

#include <vector>

namespace zipgfx::tool {
namespace {

// The folder of the running program, with its trailing backslash.
std::wstring ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L"";
    // A path that does not fit is cut and its length reported as the buffer size, so only a
    // smaller length proves it whole. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (length < path.size()) {
      std::wstring folder(path.data(), length);
      const std::size_t slash = folder.find_last_of(L"\\/");
      return slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1);
    }
    path.resize(path.size() * 2);
  }
}

// Function is deduced from the slot, so the address is cast to exactly the type of the field it
// fills. A missing export leaves the slot as it was.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function* slot, std::wstring* error) {
  const FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    *error = L"zipgfx.dll has no export " + std::wstring(name, name + std::char_traits<char>::length(name));
    return false;
  }
  *slot = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  return true;
}

}  // namespace

// Archives, buffers and bitmaps release themselves through these exports, so they must be
// destroyed before the Library.
Library::~Library() {
  if (module_ != nullptr) FreeLibrary(module_);
}

bool Library::Load(std::wstring* error) {
  const std::wstring path = ProgramFolder() + L"zipgfx.dll";
  module_ = LoadLibraryW(path.c_str());
  if (module_ == nullptr) {
    *error = L"cannot load " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
    return false;
  }
  Exports& e = exports_;
  // On failure the module stays loaded until the destructor runs, and the slots after the missing
  // export stay null.
  return Resolve(module_, "OpenZipFile", &e.openZipFile, error) &&
         Resolve(module_, "CloseZipFile", &e.closeZipFile, error) &&
         Resolve(module_, "UnzipFile", &e.unzipFile, error) && Resolve(module_, "CloseFile", &e.closeFile, error) &&
         Resolve(module_, "UnzipBitmap", &e.unzipBitmap, error) &&
         Resolve(module_, "CloseBitmap", &e.closeBitmap, error) && Resolve(module_, "DrawImage", &e.drawImage, error) &&
         Resolve(module_, "DrawImageTransparent", &e.drawImageTransparent, error) &&
         Resolve(module_, "DrawImageTransparentEx", &e.drawImageTransparentEx, error) &&
         Resolve(module_, "DrawImage2", &e.drawImage2, error) &&
         Resolve(module_, "DrawImageTransparent2", &e.drawImageTransparent2, error) &&
         Resolve(module_, "DrawImageTransparentEx2", &e.drawImageTransparentEx2, error) &&
         Resolve(module_, "DrawImageWithClip", &e.drawImageWithClip, error) &&
         Resolve(module_, "DrawImageTransparentWithClip", &e.drawImageTransparentWithClip, error) &&
         Resolve(module_, "DrawImageTransparentExWithClip", &e.drawImageTransparentExWithClip, error) &&
         Resolve(module_, "GradientFillRect", &e.gradientFillRect, error);
}

}  // namespace zipgfx::tool
