/* The part of the Windows headers that zipgfx.h, zipgfx.hpp and the hosts need, for
 * building the hosts with clang for the -windows-msvc targets, where the MinGW
 * headers do not compile and no Windows SDK is at hand. Every declaration matches
 * the system's. */
#ifndef ZIPGFX_MSVC_HOST_WINDOWS_H
#define ZIPGFX_MSVC_HOST_WINDOWS_H

#ifdef __cplusplus
/* Turns off C++ name mangling, so the C and the C++ host import the same symbols. */
#define ZIPGFX_MSVC_HOST_C extern "C"
/* C++ has no implicit conversion from void* to other pointer types, so the C form below would not
   compile there. */
#define NULL 0
#else
#define ZIPGFX_MSVC_HOST_C
#define NULL ((void*)0)
#endif

#define WINAPI __stdcall
#define DECLSPEC_IMPORT ZIPGFX_MSVC_HOST_C __declspec(dllimport)

typedef unsigned char BYTE;
typedef unsigned short WORD;
/* long stays 32 bits on 64-bit Windows too, so DWORD and LONG keep their size on every target. */
typedef unsigned long DWORD;
typedef long LONG;
typedef int BOOL;
typedef unsigned int UINT;
#ifdef __cplusplus
typedef wchar_t WCHAR;
#else
typedef unsigned short WCHAR; /* what L"..." is for these targets in C */
#endif
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef DWORD COLORREF;
typedef void* HANDLE;
typedef void* HGDIOBJ;
/* Distinct incomplete structs make the compiler reject an HDC passed as an HBITMAP, while either
   still converts to the void* of HGDIOBJ. */
typedef struct HDC__* HDC;
typedef struct HBITMAP__* HBITMAP;

typedef struct tagRECT {
  LONG left, top, right, bottom;
} RECT;

/* The two WORDs fill one 32-bit slot, so there is no padding and sizeof gives the 40 bytes that
   biSize must hold. */
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  /* Negative for a top-down bitmap: OpenTarget passes -8 for eight rows, top row first. */
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

/* Red is the low byte: RGB(8, 12, 16) is 0x00100C08, the reverse of a 0x00RRGGBB pixel. The BYTE
   casts keep the low eight bits, so 256 becomes 0. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define TRUE 1
#define FALSE 0
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080
/* Widened to pointer size before the cast, so all bits are set on 64-bit targets as well.
   CreateFileW reports failure with this value, not with NULL. */
#define INVALID_HANDLE_VALUE ((HANDLE)(__INTPTR_TYPE__)-1)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define OBJ_BITMAP 7

/* kernel32 */
DECLSPEC_IMPORT void WINAPI ExitProcess(UINT code);
DECLSPEC_IMPORT HANDLE WINAPI GetStdHandle(DWORD which);
DECLSPEC_IMPORT BOOL WINAPI WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
DECLSPEC_IMPORT HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition,
                                          DWORD flags, HANDLE pattern);
DECLSPEC_IMPORT DWORD WINAPI GetFileSize(HANDLE file, DWORD* high);
DECLSPEC_IMPORT BOOL WINAPI ReadFile(HANDLE file, void* data, DWORD size, DWORD* read, void* overlapped);
DECLSPEC_IMPORT BOOL WINAPI CloseHandle(HANDLE handle);
DECLSPEC_IMPORT DWORD WINAPI GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR full, LPWSTR* name);
DECLSPEC_IMPORT HANDLE WINAPI GetProcessHeap(void);
/* The size is pointer-wide, so a DWORD here would not match the system's signature on 64-bit
   targets. */
DECLSPEC_IMPORT void* WINAPI HeapAlloc(HANDLE heap, DWORD flags, __SIZE_TYPE__ bytes);
DECLSPEC_IMPORT BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, void* block);

/* gdi32 */
DECLSPEC_IMPORT HDC WINAPI CreateCompatibleDC(HDC dc);
/* With a NULL section the system allocates the pixels stored through bits, and DeleteObject on the
   bitmap frees them. */
DECLSPEC_IMPORT HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* description, UINT usage, void** bits,
                                                HANDLE section, DWORD offset);
/* Returns the object it replaces, which CloseTarget selects back first because a bitmap still
   selected in a context cannot be deleted. */
DECLSPEC_IMPORT HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
DECLSPEC_IMPORT BOOL WINAPI DeleteObject(HGDIOBJ object);
DECLSPEC_IMPORT BOOL WINAPI DeleteDC(HDC dc);
DECLSPEC_IMPORT DWORD WINAPI GetObjectType(HGDIOBJ object);

#endif
