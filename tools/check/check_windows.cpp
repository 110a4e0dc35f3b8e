// zipgfx.exe's check command: the library's code linked into the program gives the
// reasons, and zipgfx.dll, loaded as the other commands load it, is asked every
// verdict as a host would ask it, so that a report shows where the two differ.
#include <cstring>
#include <vector>

#include "check_command.h"
#include "commands.h"
#include "library.h"
#include "output.h"
#include "utf.h"

namespace zipgfx::tool {
namespace {

class DllVerdicts : public check::HostVerdicts {
 public:
  explicit DllVerdicts(const Exports& exports) : exports_(exports) {}
  ~DllVerdicts() { CloseArchive(); }
  DllVerdicts(const DllVerdicts&) = delete;
  DllVerdicts& operator=(const DllVerdicts&) = delete;

  bool OpenArchive(const WideString& path) override {
    CloseArchive();
    archive_ = exports_.openZipFile(path.c_str());
    return archive_ != nullptr;
  }
  bool HandsOut(const WideString& name, const ByteReader* expected) override {
    DWORD size = 0;
    const Buffer buffer(exports_.unzipFile(archive_, name.c_str(), &size), BufferCloser{exports_.closeFile});
    if (!buffer) return false;
    return expected == nullptr ||
           (expected->Size() == size && (size == 0 || std::memcmp(expected->Data(), buffer.get(), size) == 0));
  }
  bool MakesBitmap(const WideString& name, bool convert) override {
    LONG width = 0, height = 0;
    const Bitmap bitmap(exports_.unzipBitmap(archive_, name.c_str(), &width, &height, convert ? TRUE : FALSE),
                        BitmapCloser{exports_.closeBitmap});
    return bitmap != nullptr;
  }
  void CloseArchive() override {
    if (archive_ != nullptr) exports_.closeZipFile(archive_);
    archive_ = nullptr;
  }

 private:
  const Exports& exports_;
  HZIPARCHIVE archive_ = nullptr;
};

}  // namespace

int RunCheck(const Arguments& arguments) {
  const std::vector<WideString> wide(arguments.begin(), arguments.end());
  check::CheckCommandLine line;
  check::CommandOutput output;
  int exitCode = kExitSuccess;
  if (check::ParseCheckCommandLine(wide, &line, &output, &exitCode)) {
    Library library;
    std::wstring error;
    if (!library.Load(&error)) return ReportFailure(error);
    DllVerdicts dll(library.Get());
    exitCode = check::RunCheckCommand(line, &dll, &output);
  }
  PrintOut(check::Utf16Of(output.out));
  PrintError(check::Utf16Of(output.err));
  return exitCode;
}

}  // namespace zipgfx::tool
