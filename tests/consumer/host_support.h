/* What the C and the C++ host of the installed package share: a check that prints
 * one line per failure, a file read with kernel32 alone, and a 32-bit top-down DIB
 * section to draw on and read back. Built with the MinGW toolchains and, without any
 * C runtime, with clang for the -windows-msvc targets (ZIPGFX_HOST_NO_CRT), where
 * HostMain is the entry point and no structure is filled by memset. */
#ifndef ZIPGFX_HOST_SUPPORT_H
#define ZIPGFX_HOST_SUPPORT_H

#include <windows.h>

static HANDLE output;
static int failures;

static inline DWORD Length(const char* text) {
  DWORD length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

static inline void Check(int passed, const char* what) {
  DWORD written;
  if (passed) return;
  ++failures;
  WriteFile(output, "host: failed: ", 14, &written, NULL);
  WriteFile(output, what, Length(what), &written, NULL);
  WriteFile(output, "\r\n", 2, &written, NULL);
}

/* The bytes of a file; 0 when it cannot be read whole. */
static inline DWORD ReadWholeFile(LPCWSTR path, BYTE* buffer, DWORD capacity) {
  DWORD size, read = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  size = GetFileSize(file, NULL);
  if (size > capacity || !ReadFile(file, buffer, size, &read, NULL) || read != size) read = 0;
  CloseHandle(file);
  return read;
}

/* A 0x00RRGGBB pixel that is the colour to within the 5-6-5 steps of the picture. */
static inline int NearColour(DWORD pixel, int red, int green, int blue) {
  const int r = (int)((pixel >> 16) & 0xFF), g = (int)((pixel >> 8) & 0xFF), b = (int)(pixel & 0xFF);
  return r - red <= 8 && red - r <= 8 && g - green <= 8 && green - g <= 8 && b - blue <= 8 && blue - b <= 8;
}

enum { kTargetWidth = 16, kTargetHeight = 8 };

typedef struct {
  HDC dc;
  HBITMAP surface;
  HGDIOBJ previous;
  DWORD* pixels; /* kTargetWidth x kTargetHeight, top row first */
} Target;

/* Checks that the target was made; 0 when it was not. */
static inline int OpenTarget(Target* target) {
  BITMAPINFO description;
  description.bmiHeader.biSize = sizeof description.bmiHeader;
  description.bmiHeader.biWidth = kTargetWidth;
  description.bmiHeader.biHeight = -kTargetHeight;
  description.bmiHeader.biPlanes = 1;
  description.bmiHeader.biBitCount = 32;
  description.bmiHeader.biCompression = BI_RGB;
  description.bmiHeader.biSizeImage = 0;
  description.bmiHeader.biXPelsPerMeter = 0;
  description.bmiHeader.biYPelsPerMeter = 0;
  description.bmiHeader.biClrUsed = 0;
  description.bmiHeader.biClrImportant = 0;
  target->pixels = NULL;
  target->previous = NULL;
  target->dc = CreateCompatibleDC(NULL);
  target->surface = CreateDIBSection(target->dc, &description, DIB_RGB_COLORS, (void**)&target->pixels, NULL, 0);
  Check(target->dc != NULL && target->surface != NULL && target->pixels != NULL, "a target DIB section");
  if (target->dc == NULL || target->surface == NULL || target->pixels == NULL) return 0;
  target->previous = SelectObject(target->dc, target->surface);
  return 1;
}

static inline void CloseTarget(Target* target) {
  if (target->previous != NULL) SelectObject(target->dc, target->previous);
  if (target->surface != NULL) DeleteObject(target->surface);
  if (target->dc != NULL) DeleteDC(target->dc);
}

/* The host's exit status, 0 when every check passed. */
static inline int Finish(void) {
  DWORD written;
  if (failures == 0) WriteFile(output, "host: all checks passed\r\n", 25, &written, NULL);
#ifdef ZIPGFX_HOST_NO_CRT
  ExitProcess(failures == 0 ? 0 : 1);
#endif
  return failures == 0 ? 0 : 1;
}

#endif
