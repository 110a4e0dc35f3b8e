// zipgfx-view: bitmaps out of a ZIP archive, shown in a window over a gradient.
//
//   zipgfx-view ARCHIVE [--background TYPE C1 C2]
//               [ENTRY [X Y] [--transparent | --key COLOUR] [--scale N] [--clip X Y W H]]...
//
// A whole host of zipgfx.dll in one file, meant to be copied from. It opens the
// archive once, loads every bitmap before the window appears (so a bad entry is
// reported at once, not in the middle of a paint), paints in WM_PAINT straight onto
// the window's device context, and hands every bitmap and the archive back to the
// library when the window closes. It uses only zipgfx.h, the Windows API and the C++
// standard library; gdi_report.h is a check for the tests, not part of the example.
#include <windows.h>
#include <zipgfx.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "gdi_report.h"

namespace {

const wchar_t kProgram[] = L"zipgfx-view";
const wchar_t kWindowClass[] = L"ZipgfxView";
constexpr int kMargin = 16;  // around the window's content and between pictures laid out in a row

// One ENTRY of the command line, and how it is drawn.
struct Picture {
  std::wstring entry;
  HBITMAP bitmap = nullptr;
  LONG width = 0;  // as UnzipBitmap reports them
  LONG height = 0;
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
  HZIPARCHIVE archive = nullptr;
  int backgroundType = 1;
  COLORREF background1 = RGB(0x1E, 0x2A, 0x36);
  COLORREF background2 = RGB(0x0B, 0x10, 0x15);
  std::vector<Picture> pictures;
};

// Everything the library handed out goes back through its own release functions.
void ReleaseView(View* view) {
  for (Picture& picture : view->pictures) {
    if (picture.bitmap) CloseBitmap(picture.bitmap);
    picture.bitmap = nullptr;
  }
  CloseZipFile(view->archive);  // a null handle is fine
  view->archive = nullptr;
}

// One picture, with the drawing function its options ask for. The source is always
// the whole bitmap at the size UnzipBitmap reported.
void DrawPicture(const Picture& p, HDC dc) {
  const int w = p.width * p.scale;
  const int h = p.height * p.scale;
  if (!p.clipped) {
    switch (p.key) {
      case Picture::kOpaque: DrawImage(p.bitmap, dc, p.x, p.y, w, h); break;
      case Picture::kCornerKey: DrawImageTransparent(p.bitmap, dc, p.x, p.y, w, h); break;
      case Picture::kGivenKey: DrawImageTransparentEx(p.bitmap, dc, p.x, p.y, w, h, p.keyColour); break;
    }
    return;
  }
  // The clip functions leave the device context with no clip region of its own;
  // the system still limits the paint to the window's update region.
  const int* c = p.clip;
  switch (p.key) {
    case Picture::kOpaque:
      DrawImageWithClip(p.bitmap, dc, p.x, p.y, w, h, 0, 0, p.width, p.height, c[0], c[1], c[2], c[3]);
      break;
    case Picture::kCornerKey:
      DrawImageTransparentWithClip(p.bitmap, dc, p.x, p.y, w, h, 0, 0, p.width, p.height, c[0], c[1], c[2], c[3]);
      break;
    case Picture::kGivenKey:
      DrawImageTransparentExWithClip(p.bitmap, dc, p.x, p.y, w, h, 0, 0, p.width, p.height, c[0], c[1], c[2], c[3],
                                     p.keyColour);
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

// Messages go to standard error when it is a file or a pipe: whoever redirected it
// reads them there, and a script is not left waiting on a box nobody sees. Otherwise
// the message is shown in a box, and written to the console too when the program
// was started from one.
void Report(const std::wstring& text) {
  const std::wstring line = std::wstring(kProgram) + L": " + text + L"\r\n";
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const DWORD type = (err && err != INVALID_HANDLE_VALUE) ? GetFileType(err) : FILE_TYPE_UNKNOWN;
  DWORD written = 0;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    WriteFile(err, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    return;
  }
  if (type == FILE_TYPE_CHAR || AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      WriteConsoleW(console, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(console);
    }
  }
  MessageBoxW(nullptr, text.c_str(), kProgram, MB_OK | MB_ICONERROR);
}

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
    *problem = L"usage: zipgfx-view ARCHIVE [--background TYPE C1 C2] "
               L"[ENTRY [X Y] [--transparent | --key COLOUR] [--scale N] [--clip X Y W H]]...";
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
      view->pictures.push_back(picture);
    }
  }
  return true;
}

// Opens the archive and loads every bitmap; on failure the message says which.
bool LoadView(View* view, std::wstring* problem) {
  view->archive = OpenZipFile(view->path.c_str());
  if (!view->archive) {
    *problem = L"cannot open archive " + view->path;
    return false;
  }
  for (Picture& picture : view->pictures) {
    picture.bitmap = UnzipBitmap(view->archive, picture.entry.c_str(), &picture.width, &picture.height, TRUE);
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
    const long long w = static_cast<long long>(picture.width) * picture.scale;
    const long long h = static_cast<long long>(picture.height) * picture.scale;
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
