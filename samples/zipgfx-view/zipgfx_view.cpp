// zipgfx-view: bitmaps out of a ZIP archive, shown in a window over a gradient.
//
//   zipgfx-view ARCHIVE [--background TYPE C1 C2]
//               [ENTRY [X Y] [--transparent | --key COLOUR] [--scale N] [--clip X Y W H]]...
//   zipgfx-view --help
//
// A whole host of zipgfx.dll in one file, meant to be copied from. It opens the
// archive once, loads every bitmap before the window appears (so a bad entry is
// reported at once, not in the middle of a paint), paints in WM_PAINT straight onto
// the window's device context, and hands every bitmap and the archive back to the
// library when the window closes: the owners of zipgfx.hpp do that as they go. It
// uses only zipgfx.hpp, the Windows API and the C++ standard library; gdi_report.h
// is a check for the tests, not part of the example.
#include <windows.h>
#include <zipgfx.hpp>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "gdi_report.h"

namespace {

const wchar_t kProgram[] = L"zipgfx-view";
const wchar_t kWindowClass[] = L"ZipgfxView";
constexpr int kMargin = 16;  // around the window's content and between pictures laid out in a row

const wchar_t kUsage[] =
    L"usage: zipgfx-view ARCHIVE [--background TYPE C1 C2] "
    L"[ENTRY [X Y] [--transparent | --key COLOUR] [--scale N] [--clip X Y W H]]...";
const wchar_t kHelp[] =
    L"\r\n"
    L"Shows BMP entries of a ZIP archive in a window, drawn by zipgfx.dll over a gradient.\r\n"
    L"Colours are #RRGGBB; X and Y are client coordinates.\r\n"
    L"  --background TYPE C1 C2  GradientFillRect of TYPE (1 to 9) from C1 to C2 over the window\r\n"
    L"  ENTRY [X Y]              a BMP entry, loaded with UnzipBitmap and drawn with DrawImage at\r\n"
    L"                           X Y, or without them left to right along the top\r\n"
    L"  --transparent            leave out its top-left pixel's colour (DrawImageTransparent)\r\n"
    L"  --key COLOUR             leave out COLOUR (DrawImageTransparentEx); not with --transparent\r\n"
    L"  --scale N                draw it N times its size, N from 1 to 64\r\n"
    L"  --clip X Y W H           draw it only inside that rectangle (the ...WithClip functions)\r\n"
    L"  --report-gdi-objects     as the first argument: write to standard error how many graphics\r\n"
    L"                           objects the program holds at its start, once everything is\r\n"
    L"                           loaded, and after its window has closed\r\n"
    L"Exit status: 0 once the window is closed, 1 when the archive or an entry cannot be\r\n"
    L"loaded or the window cannot be made, 2 when the command line is wrong.";

// One ENTRY of the command line, and how it is drawn.
struct Picture {
  std::wstring entry;
  zipgfx::Bitmap bitmap;
  bool placed = false;  // X Y given; otherwise laid out left to right
  int x = 0;
  int y = 0;
  enum { kOpaque, kCornerKey, kGivenKey } key = kOpaque;
  COLORREF keyColour = 0;
  int scale = 1;
  bool clipped = false;
  int clip[4] = {};  // X Y W H in client coordinates
};

struct View {
  std::wstring path;
  zipgfx::Archive archive;
  int backgroundType = 1;
  COLORREF background1 = RGB(0x1E, 0x2A, 0x36);
  COLORREF background2 = RGB(0x0B, 0x10, 0x15);
  std::vector<Picture> pictures;
};

// Everything the library handed out goes back through its own release functions:
// the owners' destructors call CloseBitmap and CloseZipFile.
void ReleaseView(View* view) {
  view->pictures.clear();
  view->archive.Reset();
}

// One picture, with the drawing function its options ask for. The source is always
// the whole bitmap, at its even width: a bitmap of an odd width is one column wider
// than UnzipBitmap reports, and drawing it at the reported width would squeeze
// that column in by scaling, where the even width copies every pixel exactly. The
// height is the absolute one, so that a picture of a negative height stands upright.
void DrawPicture(const Picture& p, HDC dc) {
  const HBITMAP b = p.bitmap.Get();
  const int sw = p.bitmap.EvenWidth();
  const int sh = p.bitmap.AbsoluteHeight();
  const int w = sw * p.scale;
  const int h = sh * p.scale;
  if (!p.clipped) {
    switch (p.key) {
      case Picture::kOpaque:
        DrawImage(b, dc, p.x, p.y, w, h);
        break;
      case Picture::kCornerKey:
        DrawImageTransparent(b, dc, p.x, p.y, w, h);
        break;
      case Picture::kGivenKey:
        DrawImageTransparentEx(b, dc, p.x, p.y, w, h, p.keyColour);
        break;
    }
    return;
  }
  // The clip functions leave the device context with no clip region of its own;
  // the system still limits the paint to the window's update region.
  const int* c = p.clip;
  switch (p.key) {
    case Picture::kOpaque:
      DrawImageWithClip(b, dc, p.x, p.y, w, h, 0, 0, sw, sh, c[0], c[1], c[2], c[3]);
      break;
    case Picture::kCornerKey:
      DrawImageTransparentWithClip(b, dc, p.x, p.y, w, h, 0, 0, sw, sh, c[0], c[1], c[2], c[3]);
      break;
    case Picture::kGivenKey:
      DrawImageTransparentExWithClip(b, dc, p.x, p.y, w, h, 0, 0, sw, sh, c[0], c[1], c[2], c[3], p.keyColour);
      break;
  }
}

// The whole client area: the background gradient, then the pictures in command-line
// order, so later ones lie on top.
void PaintView(const View& view, HDC dc, const RECT& client) {
  GradientFillRect(dc, &client, view.background1, view.background2, view.backgroundType);
  for (const Picture& picture : view.pictures) DrawPicture(picture, dc);
}

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  View* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel; erasing first would only flicker
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      PaintView(*view, dc, client);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      ReleaseView(view);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Text goes to the standard handle (standard error for problems, standard output
// for the help) when it is a file or a pipe: whoever redirected it reads it there,
// and a script is not left waiting on a box nobody sees. Otherwise it is shown in
// a box, and written to the console too when the program was started from one.
// The program's name starts a line of its own; a box has it in its title.
void Say(DWORD standardHandle, const std::wstring& text, UINT icon, bool named) {
  const std::wstring line = (named ? std::wstring(kProgram) + L": " : std::wstring()) + text + L"\r\n";
  HANDLE handle = GetStdHandle(standardHandle);
  const DWORD type = (handle && handle != INVALID_HANDLE_VALUE) ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
  DWORD written = 0;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    return;
  }
  if (type == FILE_TYPE_CHAR || AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      WriteConsoleW(console, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(console);
    }
  }
  MessageBoxW(nullptr, text.c_str(), kProgram, MB_OK | icon);
}

void Report(const std::wstring& problem) { Say(STD_ERROR_HANDLE, problem, MB_ICONERROR, true); }

bool IsHelp(const std::wstring& argument) { return argument == L"--help" || argument == L"-h"; }

bool ParseInteger(const wchar_t* text, int* value) {
  wchar_t* end = nullptr;
  errno = 0;
  const long parsed = wcstol(text, &end, 10);
  if (end == text || *end != L'\0' || errno == ERANGE) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool ParseColour(const wchar_t* text, COLORREF* colour) {  // #RRGGBB
  const std::wstring hex = text;
  if (hex.size() != 7 || hex[0] != L'#' || hex.find_first_not_of(L"0123456789abcdefABCDEF", 1) != hex.npos)
    return false;
  const unsigned long rgb = wcstoul(hex.c_str() + 1, nullptr, 16);
  *colour = RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  return true;
}

// The command line into view; false with a message in *problem.
bool ParseCommandLine(int argc, wchar_t** argv, View* view, std::wstring* problem) {
  int i = 1;
  if (i < argc && std::wstring(argv[i]) == L"--report-gdi-objects") ++i;  // gdi_report.h
  if (i >= argc) {
    *problem = kUsage;
    return false;
  }
  if (argv[i][0] == L'-') {
    *problem = std::wstring(L"unknown option ") + argv[i] + L" (ARCHIVE comes first)";
    return false;
  }
  view->path = argv[i++];
  // The values after argument i; on success i moves onto the last of them.
  auto integers = [&](int count, int* values) {
    for (int k = 1; k <= count; ++k)
      if (i + k >= argc || !ParseInteger(argv[i + k], &values[k - 1])) return false;
    i += count;
    return true;
  };
  for (; i < argc; ++i) {
    const std::wstring option = argv[i];
    Picture* last = view->pictures.empty() ? nullptr : &view->pictures.back();
    const bool pictureOption =
        option == L"--transparent" || option == L"--key" || option == L"--scale" || option == L"--clip";
    if (option == L"--background") {
      if (!integers(1, &view->backgroundType) || view->backgroundType < 1 || view->backgroundType > 9 ||
          i + 2 >= argc || !ParseColour(argv[i + 1], &view->background1) ||
          !ParseColour(argv[i + 2], &view->background2)) {
        *problem = L"--background needs a type from 1 to 9 and two colours #RRGGBB";
        return false;
      }
      i += 2;
    } else if (pictureOption && !last) {
      *problem = option + L" must follow an ENTRY";
      return false;
    } else if ((option == L"--transparent" || option == L"--key") && last->key != Picture::kOpaque) {
      *problem = L"one ENTRY takes one of --transparent and --key";
      return false;
    } else if (option == L"--transparent") {
      last->key = Picture::kCornerKey;
    } else if (option == L"--key") {
      if (i + 1 >= argc || !ParseColour(argv[++i], &last->keyColour)) {
        *problem = L"--key needs a colour #RRGGBB";
        return false;
      }
      last->key = Picture::kGivenKey;
    } else if (option == L"--scale") {
      if (!integers(1, &last->scale) || last->scale < 1 || last->scale > 64) {
        *problem = L"--scale needs a whole number from 1 to 64";
        return false;
      }
    } else if (option == L"--clip") {
      if (!integers(4, last->clip)) {
        *problem = L"--clip needs X Y W H";
        return false;
      }
      last->clipped = true;
    } else if (option[0] == L'-') {
      *problem = L"unknown option " + option;
      return false;
    } else {
      // An entry, and its position when two integers follow it.
      Picture picture;
      picture.entry = option;
      int position[2];
      if (integers(2, position)) {
        picture.placed = true;
        picture.x = position[0];
        picture.y = position[1];
      }
      view->pictures.push_back(std::move(picture));
    }
  }
  return true;
}

// Opens the archive and loads every bitmap; on failure the message says which.
bool LoadView(View* view, std::wstring* problem) {
  view->archive = zipgfx::OpenArchive(view->path);
  if (!view->archive) {
    *problem = L"cannot open archive " + view->path;
    return false;
  }
  for (Picture& picture : view->pictures) {
    picture.bitmap = zipgfx::LoadBitmapEntry(view->archive, picture.entry);
    if (!picture.bitmap) {
      *problem = L"cannot load " + picture.entry + L" from archive " + view->path + L" as a bitmap";
      return false;
    }
  }
  return true;
}

// Pictures without a position go left to right along the top; the window's client
// area is made large enough for all of them, within what a screen could show.
SIZE LayOut(View* view) {
  constexpr long long kLargest = 8192;
  long long nextX = kMargin;
  long long width = 320;
  long long height = 240;
  for (Picture& picture : view->pictures) {
    const long long w = static_cast<long long>(picture.bitmap.EvenWidth()) * picture.scale;
    const long long h = static_cast<long long>(picture.bitmap.AbsoluteHeight()) * picture.scale;
    if (!picture.placed) {
      picture.x = static_cast<int>(std::min(nextX, kLargest));
      picture.y = kMargin;
      nextX += w + kMargin;
    }
    width = std::max(width, picture.x + w + kMargin);
    height = std::max(height, picture.y + h + kMargin);
  }
  return SIZE{static_cast<LONG>(std::min(width, kLargest)), static_cast<LONG>(std::min(height, kLargest))};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  for (int i = 1; i < __argc; ++i) {
    if (IsHelp(__wargv[i])) {
      Say(STD_OUTPUT_HANDLE, std::wstring(kUsage) + L"\r\n       zipgfx-view --help\r\n" + kHelp, MB_ICONINFORMATION,
          false);
      return 0;
    }
  }
  GdiReport report(__argc > 1 && std::wstring(__wargv[1]) == L"--report-gdi-objects");
  View view;
  std::wstring problem;
  if (!ParseCommandLine(__argc, __wargv, &view, &problem)) {
    Report(problem);
    return 2;
  }
  if (!LoadView(&view, &problem)) {
    Report(problem);
    ReleaseView(&view);
    return 1;
  }
  report.Count(L"loaded");

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;  // the background spans the client area: repaint it all on resize
  windowClass.lpfnWndProc = ViewWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);

  const SIZE content = LayOut(&view);
  RECT frame{0, 0, content.cx, content.cy};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  const std::wstring title = std::wstring(kProgram) + L" - " + view.path;
  HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, &view);
  if (!window) {
    Report(L"cannot create the window");
    ReleaseView(&view);
    return 1;
  }
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  UnregisterClassW(kWindowClass, instance);
  report.Count(L"closed");
  return 0;
}
